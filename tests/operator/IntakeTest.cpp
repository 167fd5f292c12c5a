// Which received messages are stored, and under which Id: the same form is recognised whether it
// waits in submtemp.vdb or was archived in dbmain.vdb; another form reusing a stored Message-Id is
// stored under an Id of its own that the same message finds again. dbmain.vdb is looked up
// straight from its bytes (line ends of every kind, blocks, Latin-1) and a file that cannot be
// read is an error.
#include "OperatorFixture.h"

#include "mail/message/MailAcceptance.h"
#include "foundation/StoreError.h"
#include "submissions/operator/StoredLineScan.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionIntake.h"

#include <QFileInfo>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::test {
namespace intake_test {

const QString MessageId = QStringLiteral("<a@site.example>");
const QDateTime Sent(QDate(2026, 5, 2), QTime(10, 11, 12));

QString Body(const QString& email, const QString& name, const QString& note = QStringLiteral("blue"))
{
    return QStringLiteral("<!tbID>%1</!tbID>\r\n<!email>%2</!email>\r\n<!name>%3</!name>\r\n<!note>%4</!note>\r\n")
        .arg(ProfileId, email, name, note);
}

std::unique_ptr<TMailUnit> Unit(const QString& id, const QString& body, const QDateTime& date = Sent)
{
    auto unit = std::make_unique<TMailUnit>();
    unit->MessageId = id;
    unit->Body = body;
    unit->Date = date;
    unit->Subject = QStringLiteral("Order");
    return unit;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The submission received from this unit, as receiving stores it.
RMailUnitIn Received(const TMailUnit& unit)
{
    return SubmissionIntake::ToSubmission(unit);
}

class IntakeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.DbMainPath = dir.filePath(QStringLiteral("dbmain.vdb"));
    }
    // A form waiting in submtemp.vdb, a record archived in dbmain.vdb.
    void Wait(const RMailUnitIn& submission) { state.SubmissionList.append(EncodeRecord(submission)); }
    void Archive(const RMailUnitIn& submission) const
    {
        QFile file(state.DbMainPath);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write((EncodeRecord(SubmissionDisposal::ArchiveRecord(submission)) + QStringLiteral("\r\n")).toUtf8());
    }
    // The Ids the units are stored under (none for those found stored).
    QStringList StoredIds(const TMailUnitList& units) const
    {
        QStringList ids;
        for (const QString& line : SubmissionIntake(state, units).NewLines())
            ids.append(DecodeRecord<RMailUnitIn>(line).Id);
        return ids;
    }

    QTemporaryDir dir;
    OperatorState state;
};

TEST_F(IntakeTest, EmailIsTrimmedNameKeptAsTyped)
{
    const RMailUnitIn typed = Received(*Unit(MessageId, Body(QStringLiteral(" \r\nBlank@Example.org \r\n"), QStringLiteral("  Ann "))));
    EXPECT_EQ(typed.Email, QStringLiteral("Blank@Example.org"));
    EXPECT_EQ(typed.Name, QStringLiteral("  Ann "));
    const RMailUnitIn blank = Received(*Unit(MessageId, Body(QStringLiteral("\tb@x.org "), QStringLiteral("  "))));
    EXPECT_EQ(blank.Email, QStringLiteral("b@x.org"));
    EXPECT_EQ(blank.Name, QStringLiteral("b@x.org"));
}

struct IntakeCase {
    const char* name;
    std::function<void(IntakeTest&, const RMailUnitIn& original)> store; // what is stored before
    QString receivedBody;
    QDateTime receivedDate;
    bool storedAnew;  // false: found stored
    bool ownId;       // stored under the digested Id
};

class IntakeRule : public IntakeTest, public ::testing::WithParamInterface<IntakeCase> {};

const QString AnnBody = Body(QStringLiteral("ann@x.org"), QStringLiteral("Ann"));
const QString BoBody = Body(QStringLiteral("bo@x.org"), QStringLiteral("Bo"));

TEST_P(IntakeRule, StoresEachFormOnceUnderAnIdOfItsOwn)
{
    const IntakeCase& c = GetParam();
    const RMailUnitIn original = Received(*Unit(MessageId, AnnBody));
    c.store(*this, original);
    TMailUnitList units;
    units.push_back(Unit(MessageId, c.receivedBody, c.receivedDate));

    const QStringList ids = StoredIds(units);

    const QString digested = MessageId + QStringLiteral("~") + FormBodyDigest(c.receivedBody);
    if (!c.storedAnew)
        EXPECT_TRUE(ids.isEmpty()) << ids.join(u' ').toStdString();
    else
        EXPECT_EQ(ids, QStringList{c.ownId ? digested : MessageId});
    // What was stored anew is found stored by the same message received once more.
    for (const QString& line : SubmissionIntake(state, units).NewLines())
        state.SubmissionList.append(line);
    EXPECT_TRUE(StoredIds(units).isEmpty());
}

RMailUnitIn Corrected(RMailUnitIn form)
{
    form.Email = QStringLiteral("fixed@x.org");
    form.Body.replace(QStringLiteral("ann@x.org</!email>"), QStringLiteral("fixed@x.org</!email>"));
    return form;
}

RMailUnitIn Under(RMailUnitIn form, const QString& id)
{
    form.Id = id;
    return form;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntakeRule,
    ::testing::Values(
        IntakeCase{"NothingStored", [](IntakeTest&, const RMailUnitIn&) {}, AnnBody, Sent, true, false},
        IntakeCase{"WaitingSameBody", [](IntakeTest& t, const RMailUnitIn& f) { t.Wait(f); }, AnnBody, Sent, false, false},
        IntakeCase{"WaitingSameBodyOtherLineEnds", [](IntakeTest& t, const RMailUnitIn& f) { t.Wait(f); },
                   QString(AnnBody).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), Sent, false, false},
        IntakeCase{"WaitingWithCorrectedEmail", [](IntakeTest& t, const RMailUnitIn& f) { t.Wait(Corrected(f)); },
                   AnnBody, Sent, false, false},
        IntakeCase{"WaitingOtherForm", [](IntakeTest& t, const RMailUnitIn& f) { t.Wait(f); }, BoBody, Sent, true, true},
        IntakeCase{"WaitingOtherFormSameEmail", [](IntakeTest& t, const RMailUnitIn& f) { t.Wait(f); },
                   Body(QStringLiteral("ann@x.org"), QStringLiteral("Ann"), QStringLiteral("red")), Sent, true, true},
        IntakeCase{"OtherFormWaitingUnderItsOwnId",
                   [](IntakeTest& t, const RMailUnitIn& f) {
                       t.Wait(f);
                       t.Wait(Under(Received(*Unit(MessageId, BoBody)), MessageId + QStringLiteral("~") + FormBodyDigest(BoBody)));
                   },
                   BoBody, Sent, false, false},
        IntakeCase{"ArchivedSameFields", [](IntakeTest& t, const RMailUnitIn& f) { t.Archive(f); }, AnnBody, Sent, false, false},
        IntakeCase{"ArchivedOtherDate", [](IntakeTest& t, const RMailUnitIn& f) { t.Archive(f); }, AnnBody,
                   Sent.addSecs(60), true, true},
        IntakeCase{"ArchivedOtherEmail", [](IntakeTest& t, const RMailUnitIn& f) { t.Archive(f); },
                   Body(QStringLiteral("ann@y.org"), QStringLiteral("Ann")), Sent, true, true},
        IntakeCase{"ArchivedOtherName", [](IntakeTest& t, const RMailUnitIn& f) { t.Archive(f); },
                   Body(QStringLiteral("ann@x.org"), QStringLiteral("Anna")), Sent, true, true},
        IntakeCase{"OtherFormArchivedUnderItsOwnId",
                   [](IntakeTest& t, const RMailUnitIn& f) {
                       t.Archive(f);
                       t.Archive(Under(Received(*Unit(MessageId, BoBody)), MessageId + QStringLiteral("~") + FormBodyDigest(BoBody)));
                   },
                   BoBody, Sent, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntakeTest, TwoFormsUnderOneIdInOneBatchAreBothStored)
{
    TMailUnitList units;
    units.push_back(Unit(MessageId, AnnBody));
    units.push_back(Unit(MessageId, BoBody));
    units.push_back(Unit(MessageId, AnnBody));
    EXPECT_EQ(StoredIds(units), QStringList({MessageId, MessageId + QStringLiteral("~") + FormBodyDigest(BoBody)}));
}

TEST(DigestedFormId, SplitsOnlyWhatItMade)
{
    const QString id = DigestedFormId(QStringLiteral("<x~y@z>"), QStringLiteral("body"));
    ASSERT_EQ(id.size(), QStringLiteral("<x~y@z>~").size() + 8);
    const auto parts = SplitDigestedFormId(id);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->messageId, QStringLiteral("<x~y@z>"));
    EXPECT_EQ(parts->digest, FormBodyDigest(QStringLiteral("body")));
    // The digest of the body as stored: line ends and record marks do not count.
    EXPECT_EQ(FormBodyDigest(QStringLiteral("a\nb\rc\x03")), FormBodyDigest(QStringLiteral("a\r\nb\r\nc")));
    EXPECT_NE(FormBodyDigest(QStringLiteral("a")), FormBodyDigest(QStringLiteral("b")));
    for (const char* plain : {"<a@b>", "~0123abcd", "<a@b>~0123abc", "<a@b>~0123ABCD", "<a@b>~0123abcg", "<a@b>0123abcd"})
        EXPECT_FALSE(SplitDigestedFormId(QString::fromLatin1(plain))) << plain;
}

// dbmain.vdb as it may be found: every kind of line end, lines without an Id, a CR LF split by
// the block size, a wanted line beyond the first MiB, and a file in Latin-1.
TEST_F(IntakeTest, StoredLinesAreFoundStraightFromTheBytes)
{
    QByteArray bytes = "k1\x03" "a\x03\r\n" "\r\n" "no terminator\r\n" "\x03" "empty id\r\n" "k2\x03" "b\x03\n" "k3\x03" "c\x03\r"
                       "k1\x03" "again\x03\r\n";
    QByteArray filler;
    while (bytes.size() + filler.size() < (1 << 20) - 1)
        filler += "zz\x03" "filler\x03\r\n";
    bytes += filler.left((1 << 20) - 1 - bytes.size());
    bytes += "\r\nk4\x03" "far\x03\r\n" "k5\x03" "last\x03";
    ASSERT_TRUE(WriteFile(state.DbMainPath, bytes));
    const QStringList found = StoredLinesWithIds(
        state.DbMainPath, {QStringLiteral("k1"), QStringLiteral("k3"), QStringLiteral("k4"), QStringLiteral("k5"), QStringLiteral("zz~")});
    EXPECT_EQ(found, QStringList({QStringLiteral("k1\x03" "a\x03"), QStringLiteral("k3\x03" "c\x03"),
                                  QStringLiteral("k1\x03" "again\x03"), QStringLiteral("k4\x03" "far\x03"),
                                  QStringLiteral("k5\x03" "last\x03")}));

    ASSERT_TRUE(WriteFile(state.DbMainPath, "Fran\xe7ois\x03" "x\x03\r\n"));
    EXPECT_EQ(StoredLinesWithIds(state.DbMainPath, {QStringLiteral("François")}),
              QStringList{QStringLiteral("François\x03" "x\x03")});
    ASSERT_TRUE(QFile::remove(state.DbMainPath));
    EXPECT_TRUE(StoredLinesWithIds(state.DbMainPath, {QStringLiteral("k1")}).isEmpty());
}

// The archive's Ids are taken from dbmain.vdb as it is at each receive, never from something
// remembered about it: an outside edit, even one that keeps the file's size and time, counts.
TEST_F(IntakeTest, ArchiveIsReadAsItIsAtEachReceive)
{
    TMailUnitList units;
    units.push_back(Unit(MessageId, Body(QStringLiteral("v@x.org"), QStringLiteral("Vi"))));
    EXPECT_EQ(StoredIds(units), QStringList{MessageId});
    Archive(Received(*units.front()));
    EXPECT_TRUE(StoredIds(units).isEmpty()) << "archived by another program";

    QFile file(state.DbMainPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    const QDateTime modified = QFileInfo(file).lastModified();
    file.close();
    bytes.replace(MessageId.toUtf8(), QByteArray(MessageId.size(), 'z')); // same size, other Id
    ASSERT_TRUE(WriteFile(state.DbMainPath, bytes));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(StoredIds(units), QStringList{MessageId}) << "edited with its size and time kept";
    ASSERT_TRUE(QFile::remove(state.DbMainPath));
    EXPECT_EQ(StoredIds(units), QStringList{MessageId}) << "removed";
}

// A folder, a FIFO or a socket where dbmain.vdb should be: the receive must not take it for an
// empty archive (and then store a form archived long ago once more).
TEST_F(IntakeTest, ArchiveThatCannotBeReadIsAnErrorNamingIt)
{
    const QString path = state.DbMainPath;
    const std::vector<std::pair<const char*, std::function<bool()>>> blockers{
        {"folder", [&] { return QDir().mkpath(path); }},
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"socket", [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(path);
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }}};
    ASSERT_LT(QFile::encodeName(path).size(), qsizetype(sizeof(sockaddr_un::sun_path)));
    for (const auto& [kind, make] : blockers) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(make());
        TMailUnitList units;
        units.push_back(Unit(MessageId, AnnBody));
        try {
            (void)SubmissionIntake(state, units);
            ADD_FAILURE() << "no error";
        } catch (const StoreReadError& error) {
            const QString text = QString::fromStdString(error.what());
            EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 could not be read: ").arg(path))) << text.toStdString();
        }
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir().rmdir(path) : QFile::remove(path));
    }
}

} // namespace
} // namespace velmora::test
