// The Id index beside dbmain.vdb: the duplicate rule of receiving gives the same answer whatever
// the index holds (current, missing, damaged, stale after an outside edit that keeps size and
// modification time, after an archive commit); a stale or damaged index is written anew and then
// current; an archive commit appends to a current index exactly what a rebuild would write; a
// failing index write never fails the receive or the archiving, and never leaves an index that
// looks current and is not.
#include "OperatorFixture.h"

#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "mail/message/MailAcceptance.h"
#include "submissions/operator/ArchivedIdIndex.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionIntake.h"

#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

namespace velmora::test {
namespace id_index_test {

namespace Index = ArchivedIdIndex;

const QDateTime Sent(QDate(2026, 5, 2), QTime(10, 11, 12));
const QString IdA = QStringLiteral("<a@site.example>"); // archived before the index is made
const QString IdB = QStringLiteral("<b@site.example>"); // archived (or not) by each case
const QString IdN = QStringLiteral("<n@site.example>"); // never archived

QString Body(const QString& email, const QString& name)
{
    return QStringLiteral("<!tbID>%1</!tbID>\r\n<!email>%2</!email>\r\n<!name>%3</!name>\r\n").arg(ProfileId, email, name);
}

std::unique_ptr<TMailUnit> Unit(const QString& id, const QString& body)
{
    auto unit = std::make_unique<TMailUnit>();
    unit->MessageId = id;
    unit->Body = body;
    unit->Date = Sent;
    unit->Subject = QStringLiteral("Order");
    return unit;
}

// The dbmain.vdb line of the form this unit carries, as archiving writes it.
QString RecordLine(const TMailUnit& unit)
{
    return EncodeRecord(SubmissionDisposal::ArchiveRecord(SubmissionIntake::ToSubmission(unit)));
}

ino_t Inode(const QString& path)
{
    struct stat file {};
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 ? file.st_ino : 0;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(bytes) == bytes.size();
}

class IdIndexTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.DbMainPath = dir.filePath(QStringLiteral("dbmain.vdb"));
        indexPath = Index::PathFor(state.DbMainPath);
        ASSERT_EQ(indexPath, dir.filePath(QStringLiteral("dbmain.idx")));
    }
    void TearDown() override { StoreFaults::Clear(); }

    // filler records, the form A, and a line as long as B's record whose Id is a placeholder.
    void WriteArchive(int filler = 1000)
    {
        QByteArray bytes;
        for (int i = 0; i < filler; ++i)
            bytes += QStringLiteral("f%1@x\x03\x03" "f%1@x.org\x03" "F\x03" "1/2/2025\x03\r\n").arg(i).toUtf8();
        bytes += (RecordLine(*Unit(IdA, Body(QStringLiteral("ann@x.org"), QStringLiteral("Ann")))) + QStringLiteral("\r\n")).toUtf8();
        bytes += (Placeholder() + QStringLiteral("\r\n")).toUtf8();
        ASSERT_TRUE(WriteBytes(state.DbMainPath, bytes));
    }
    static QString LineOfB() { return RecordLine(*Unit(IdB, Body(QStringLiteral("bo@x.org"), QStringLiteral("Bo")))); }
    static QString Placeholder() { return QString(LineOfB()).replace(IdB, QString(IdB.size(), u'z')); }

    // The received forms: A again, N new, C (another form under A's Id) and B.
    static TMailUnitList Received()
    {
        TMailUnitList units;
        units.push_back(Unit(IdA, Body(QStringLiteral("ann@x.org"), QStringLiteral("Ann"))));
        units.push_back(Unit(IdN, Body(QStringLiteral("nu@x.org"), QStringLiteral("Nu"))));
        units.push_back(Unit(IdA, Body(QStringLiteral("cy@x.org"), QStringLiteral("Cy"))));
        units.push_back(Unit(IdB, Body(QStringLiteral("bo@x.org"), QStringLiteral("Bo"))));
        return units;
    }
    // What the duplicate rule must answer: the Ids the forms are stored under.
    static QStringList Expected(bool bArchived)
    {
        QStringList ids{IdN, DigestedFormId(IdA, Body(QStringLiteral("cy@x.org"), QStringLiteral("Cy")))};
        if (!bArchived)
            ids.append(IdB);
        return ids;
    }
    [[nodiscard]] QStringList StoredIds() const
    {
        QStringList ids;
        for (const QString& line : SubmissionIntake(state, Received()).NewLines())
            ids.append(DecodeRecord<RMailUnitIn>(line).Id);
        return ids;
    }
    [[nodiscard]] bool IndexCurrent() const { return Index::Candidates(state.DbMainPath, {}).has_value(); }

    // Never a wrong index: one that counts as current holds exactly what a rebuild writes.
    void ExpectCurrentIndexIsTrue() const
    {
        if (!IndexCurrent())
            return;
        const QByteArray held = ReadBytes(indexPath);
        ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
        EXPECT_EQ(held, ReadBytes(indexPath)) << "an index counted as current differs from the file";
    }
    // An outside program puts B's record in place of the placeholder and sets the modification
    // time back: same size, same mtime.
    void EditKeepingSizeAndTimes() const
    {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(state.DbMainPath).constData(), &before), 0);
        QByteArray bytes = ReadBytes(state.DbMainPath);
        const QByteArray placeholder = Placeholder().toUtf8();
        ASSERT_TRUE(bytes.contains(placeholder));
        bytes.replace(placeholder, LineOfB().toUtf8());
        ASSERT_TRUE(WriteBytes(state.DbMainPath, bytes));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(state.DbMainPath).constData(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(state.DbMainPath).constData(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    // The lines appended to dbmain.vdb by an archive commit, the index kept up with it.
    void CommitAppend(const LineList& lines) const
    {
        StoreCommit commit(dir.path());
        commit.AppendLines(state.DbMainPath, lines);
        Index::IndexedAppend index(state.DbMainPath);
        commit.Commit();
        index.Committed();
    }
    void ResizeIndex(qint64 size) const { ASSERT_TRUE(QFile::resize(indexPath, size)); }

    QTemporaryDir dir;
    OperatorState state;
    QString indexPath;
};

struct IndexCase {
    const char* name;
    std::function<void(IdIndexTest&)> alter; // done after a receive made the index
    bool bArchived;
    bool kept = false;    // the index is used as it is (the same file), not written anew
    bool writable = true; // the index can be written afterwards
};

void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << c.name;
}

class IndexStates : public IdIndexTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexStates, DuplicateRuleGivesTheSameAnswerAndTheIndexIsCurrentAfterwards)
{
    const IndexCase& c = GetParam();
    WriteArchive();
    EXPECT_EQ(StoredIds(), Expected(false)) << "no index yet";
    ASSERT_TRUE(IndexCurrent()) << "the receive wrote the index";
    const ino_t made = Inode(indexPath);

    c.alter(*this);
    EXPECT_EQ(StoredIds(), Expected(c.bArchived));
    const ino_t written = Inode(indexPath);
    EXPECT_EQ(StoredIds(), Expected(c.bArchived)) << "once more, on the index this receive left";
    if (c.kept) {
        EXPECT_EQ(Inode(indexPath), made) << "the index was written anew";
    } else if (c.writable) {
        EXPECT_EQ(Inode(indexPath), written) << "the index written by the receive before was not used";
    }
    EXPECT_FALSE(QFileInfo(indexPath + QStringLiteral(".tmp")).isFile());
    EXPECT_EQ(IndexCurrent(), c.writable);
    ExpectCurrentIndexIsTrue();
    if (c.writable) {
        const std::optional<QSet<QString>> found = Index::Candidates(state.DbMainPath, {IdA, IdB, IdN});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->contains(IdA));
        EXPECT_EQ(found->contains(IdB), c.bArchived);
        EXPECT_FALSE(found->contains(IdN));
    }
}

QByteArray Garbage(qsizetype size)
{
    std::mt19937_64 random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexStates,
    ::testing::Values(
        IndexCase{"Current", [](IdIndexTest&) {}, false, true},
        IndexCase{"Deleted", [](IdIndexTest& t) { ASSERT_TRUE(QFile::remove(t.indexPath)); }, false},
        IndexCase{"Empty", [](IdIndexTest& t) { t.ResizeIndex(0); }, false},
        IndexCase{"TruncatedAmongTheHashes", [](IdIndexTest& t) { t.ResizeIndex(8 + 8 * 500 + 3); }, false},
        IndexCase{"LastWordCut", [](IdIndexTest& t) { t.ResizeIndex(QFileInfo(t.indexPath).size() - 8); }, false},
        IndexCase{"TrailerCut", [](IdIndexTest& t) { t.ResizeIndex(QFileInfo(t.indexPath).size() - 1); }, false},
        // Zeros in place of the hashes (A's among them), size and trailer kept.
        IndexCase{"HashesZeroed",
                  [](IdIndexTest& t) {
                      QByteArray bytes = ReadBytes(t.indexPath);
                      bytes.replace(8, bytes.size() - 8 - 88, QByteArray(bytes.size() - 8 - 88, '\0'));
                      ASSERT_TRUE(WriteBytes(t.indexPath, bytes));
                  },
                  false},
        IndexCase{"Garbage", [](IdIndexTest& t) { ASSERT_TRUE(WriteBytes(t.indexPath, Garbage(QFileInfo(t.indexPath).size()))); }, false},
        IndexCase{"FolderInItsPlace",
                  [](IdIndexTest& t) {
                      ASSERT_TRUE(QFile::remove(t.indexPath));
                      ASSERT_TRUE(QDir().mkpath(t.indexPath));
                  },
                  false, false, false},
        IndexCase{"FolderInPlaceOfTheTemporaryFile",
                  [](IdIndexTest& t) {
                      ASSERT_TRUE(QFile::remove(t.indexPath));
                      ASSERT_TRUE(QDir().mkpath(t.indexPath + QStringLiteral(".tmp")));
                  },
                  false, false, false},
        IndexCase{"ArchiveEditedKeepingSizeAndTimes", [](IdIndexTest& t) { t.EditKeepingSizeAndTimes(); }, true},
        IndexCase{"ArchiveAppendedOutside",
                  [](IdIndexTest& t) { ASSERT_TRUE(WriteBytes(t.state.DbMainPath, (IdIndexTest::LineOfB() + QStringLiteral("\r\n")).toUtf8(), QIODevice::Append)); },
                  true},
        IndexCase{"ArchiveReplacedByACommit",
                  [](IdIndexTest& t) {
                      StoreCommit commit(t.dir.path());
                      commit.Replace(t.state.DbMainPath, ReadBytes(t.state.DbMainPath) + (IdIndexTest::LineOfB() + QStringLiteral("\r\n")).toUtf8());
                      commit.Commit();
                  },
                  true},
        IndexCase{"ArchiveCommitAppended", [](IdIndexTest& t) { t.CommitAppend({IdIndexTest::LineOfB()}); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where FolderInPlaceOfTheTemporaryFile leaves a folder: not a temporary file left behind.
TEST_F(IdIndexTest, TheTemporaryFileIsNeverLeftBehind)
{
    WriteArchive();
    ASSERT_TRUE(QDir().mkpath(indexPath));
    EXPECT_EQ(StoredIds(), Expected(false));
    EXPECT_FALSE(QFileInfo::exists(indexPath + QStringLiteral(".tmp")));
    ASSERT_TRUE(QDir().rmdir(indexPath));
    EXPECT_EQ(StoredIds(), Expected(false));
    EXPECT_TRUE(IndexCurrent());
}

// An archive commit on a current index appends exactly what a rebuild of the new file writes:
// after an archive with a last line without its line end, on an empty archive, and with Ids in
// UTF-8 beside a file whose old lines are Latin-1.
TEST_F(IdIndexTest, AnArchiveCommitKeepsTheIndexCurrentByAppending)
{
    const std::vector<std::pair<const char*, QByteArray>> starts{
        {"lines", "k1\x03" "a\x03\r\n" "k2\x03" "b\x03\n"},
        {"open last line", "k1\x03" "a\x03\r\n" "k2\x03" "b\x03"},
        {"empty", ""},
        {"latin-1", "Fran\xe7ois\x03" "x\x03\r\n"},
    };
    for (const auto& [name, bytes] : starts) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteBytes(state.DbMainPath, bytes));
        ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
        ASSERT_TRUE(IndexCurrent());
        CommitAppend({LineOfB(), QStringLiteral("Zoë\x03" "y\x03"), QStringLiteral("no id here"), QStringLiteral("k3\x03" "c\x03")});
        ASSERT_TRUE(IndexCurrent()) << "kept current without a rebuild";
        ExpectCurrentIndexIsTrue();
        const std::optional<QSet<QString>> found =
            Index::Candidates(state.DbMainPath, {IdB, QStringLiteral("Zoë"), QStringLiteral("k3"), QStringLiteral("François"), IdN});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->contains(IdB) && found->contains(QStringLiteral("Zoë")) && found->contains(QStringLiteral("k3")));
        EXPECT_EQ(found->contains(QStringLiteral("François")), QByteArray(name) == "latin-1");
        EXPECT_FALSE(found->contains(IdN));
        ASSERT_TRUE(QFile::remove(indexPath));
    }
}

// An index that was not current before the commit (an outside edit the next receive has not
// seen yet) is not made to look current by the commit: the edit's Id would be missed.
TEST_F(IdIndexTest, AStaleIndexStaysStaleAcrossAnArchiveCommit)
{
    WriteArchive();
    ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
    EditKeepingSizeAndTimes();
    CommitAppend({QStringLiteral("k9\x03" "z\x03")});
    EXPECT_FALSE(IndexCurrent());
    EXPECT_EQ(StoredIds(), Expected(true));
    EXPECT_TRUE(IndexCurrent());
}

// The index's hashes are read in blocks: an Id whose hash lies beyond the first block is found.
TEST_F(IdIndexTest, HashesBeyondTheFirstBlockAreFound)
{
    WriteArchive(140'000);
    ASSERT_TRUE(WriteBytes(state.DbMainPath, (IdIndexTest::LineOfB() + QStringLiteral("\r\n")).toUtf8(), QIODevice::Append));
    ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
    EXPECT_EQ(StoredIds(), Expected(true));
    const std::optional<QSet<QString>> found = Index::Candidates(state.DbMainPath, {IdB, QStringLiteral("f139999@x"), IdN});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, QSet<QString>({IdB, QStringLiteral("f139999@x")}));
}

// Each counted step of writing the index fails in turn, on the receive (the rename) and after
// an archive commit (truncate, write, fsync): no error reaches the command, the answer is right,
// and an index that counts as current is a true one.
TEST_F(IdIndexTest, FailingIndexWritesFailNothingAndLeaveNoWrongIndex)
{
    WriteArchive();
    StoreFaults::Clear();
    EXPECT_EQ(StoredIds(), Expected(false));
    ASSERT_EQ(StoreFaults::Steps(), 1) << "the receive writes the index with one counted rename";
    ASSERT_TRUE(QFile::remove(indexPath));
    StoreFaults::FailStep(1, ENOSPC);
    EXPECT_EQ(StoredIds(), Expected(false));
    StoreFaults::Clear();
    EXPECT_FALSE(IndexCurrent());
    EXPECT_FALSE(QFileInfo::exists(indexPath + QStringLiteral(".tmp")));

    const QByteArray archive = ReadBytes(state.DbMainPath);
    ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
    StoreFaults::Clear();
    CommitAppend({LineOfB()});
    const int steps = StoreFaults::Steps();
    int indexSteps = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(WriteBytes(state.DbMainPath, archive));
        ASSERT_TRUE(Index::Rebuild(state.DbMainPath));
        StoreFaults::FailStep(step, ENOSPC);
        bool committed = true;
        try {
            CommitAppend({LineOfB()});
        } catch (const StoreWriteError&) {
            committed = false;
        }
        StoreFaults::Clear();
        StoreCommit::Recover(dir.path());
        if (committed && ReadBytes(state.DbMainPath) == archive + (IdIndexTest::LineOfB() + QStringLiteral("\r\n")).toUtf8()) {
            ++indexSteps;
            EXPECT_EQ(StoredIds(), Expected(true));
        }
        ExpectCurrentIndexIsTrue();
    }
    EXPECT_GE(indexSteps, 3) << "the index's truncate, write and fsync failed without failing the commit";
}

// "Move to database" through the program's command keeps the index current, so the forms it
// archived are found by the next receive without reading dbmain.vdb whole.
class IndexedDisposal : public OperatorFixture {};

TEST_F(IndexedDisposal, MoveToDatabaseAppendsTheArchivedIdsToACurrentIndex)
{
    WriteUsableProfile();
    const QString dbMain = ProfileFilePath(ProfileId, StoreFileName::DbMain);
    WriteProfileFile(StoreFileName::DbMain, {QStringLiteral("old1\x03\x03o@x.org\x03O\x03" "1/2/2025\x03")});
    const TMailUnitList units = [] {
        TMailUnitList list;
        list.push_back(Unit(IdA, Body(QStringLiteral("ann@x.org"), QStringLiteral("Ann"))));
        list.push_back(Unit(IdB, Body(QStringLiteral("bo@x.org"), QStringLiteral("Bo"))));
        return list;
    }();
    WriteSubmissions({SubmissionIntake::ToSubmission(*units[0]), SubmissionIntake::ToSubmission(*units[1])});
    ASSERT_TRUE(ArchivedIdIndex::Rebuild(dbMain));
    OpenOperatorMode();
    list.Check({1});
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));
    ASSERT_EQ(StoredDatabase().size(), 2);

    const std::optional<QSet<QString>> found = ArchivedIdIndex::Candidates(dbMain, {IdA, IdB});
    ASSERT_TRUE(found) << "the index was kept current";
    EXPECT_EQ(*found, QSet<QString>{IdB});
    const QByteArray held = ReadBytes(ArchivedIdIndex::PathFor(dbMain));
    ASSERT_TRUE(ArchivedIdIndex::Rebuild(dbMain));
    EXPECT_EQ(ReadBytes(ArchivedIdIndex::PathFor(dbMain)), held);
    // B is archived, A waits: receiving both again stores neither.
    EXPECT_TRUE(SubmissionIntake(op, units).NewLines().isEmpty());
}

} // namespace
} // namespace velmora::test
