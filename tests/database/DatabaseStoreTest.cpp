// Database mode and its store: a file that exists but cannot be read ends every command with the
// read error and writes nothing; the reader never maps the file and notices one that shrinks
// while it is read; deleting records is all or nothing under every failing write step; opening
// finishes an interrupted command.
#include "common/UnreadableFiles.h"
#include "DatabaseFixture.h"

#include "common/FolderSnapshot.h"
#include "database/DatabaseSearch.h"
#include "database/DatabaseTexts.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <tuple>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// Something that is not a regular file, put at a store file's path.
struct Unreadable {
    const char* name;
    void (*make)(const QString& path);
    const char* cause; // the end of the error text
};


const Unreadable kUnreadable[] = {
    {"folder", MakeFolder, "it is a folder"},
    {"fifo", MakeFifo, "it is not a regular file"},
    {"socket", MakeSocket, "it is not a regular file"},
};

class DatabaseStoreTest : public DatabaseFixture {
protected:
    ~DatabaseStoreTest() override
    {
        RecordLines::SetReadProbe({});
        StoreFaults::Clear();
    }

    static QString PathOf(const QString& fileName) { return ProfileFilePath(QStringLiteral("p1"), fileName); }
    static QString Folder() { return ProfileFolder(QStringLiteral("p1")); }
    static QByteArray Crlf(const QStringList& kept) { return (kept.join("\r\n") + "\r\n").toUtf8(); }
    static void PutBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode how = QIODevice::Truncate)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | how));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static void RemoveAny(const QString& path)
    {
        QDir(path).removeRecursively();
        QFile::remove(path);
    }

    void ThreeRecordsFound()
    {
        lines = {DbLine("r1", "a@x.org", "Ann", "5/1/2024"), DbLine("r2", "b@x.org", "Bob", "5/2/2024"),
                 DbLine("r3", "c@x.org", "Cid", "5/3/2024")};
        WriteDatabase(lines);
        OpenAndSearch(AllRecords());
        ASSERT_EQ(list.Ids(), (QStringList{"r1", "r2", "r3"}));
        messages.calls.clear();
    }
    // Puts the unreadable thing in place of the file.
    static void Replace(const Unreadable& kind, const QString& path)
    {
        ASSERT_TRUE(QFile::remove(path));
        kind.make(path);
    }
    // Runs the command and expects the read error naming path.
    template <class Command>
    void ExpectReadError(Command&& command, const QString& path, const Unreadable& kind)
    {
        try {
            command();
            ADD_FAILURE() << "no read error";
        } catch (const StoreReadError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), FileNotReadText(path, QString::fromLatin1(kind.cause)));
        }
    }

    QStringList lines;
};

// Every search mode: the file is replaced while the dialog is open, so the second read (the one
// the search runs on) meets it. The list keeps what it showed and nothing is written.
TEST_F(DatabaseStoreTest, SearchOfEveryKindStopsAtAnUnreadableDatabase)
{
    ThreeRecordsFound();
    const QString path = PathOf(StoreFileName::DbMain);
    SearchCriteria time = AllRecords();
    time.mode = SearchMode::Time;
    time.from = time.until = QDateTime(QDate(2024, 5, 2), QTime(0, 0));
    SearchCriteria positions = AllRecords();
    positions.mode = SearchMode::Quantities;
    positions.startPosition = 2;
    positions.endPosition = 3;
    SearchCriteria email = AllRecords();
    email.mode = SearchMode::Email;
    email.email = QStringLiteral("b@x.org");
    for (const Unreadable& kind : kUnreadable) {
        for (const SearchCriteria& criteria : {AllRecords(), time, positions, email}) {
            SCOPED_TRACE(std::string(kind.name) + " " + SearchModeKeyword(criteria.mode).data());
            WriteDatabase(lines);
            QMap<QString, QByteArray> stored;
            search.onShow = [&] {
                Replace(kind, path);
                stored = FolderSnapshot(Folder());
            };
            search.outcomes.append(criteria);
            ExpectReadError([this] { mode.Search(); }, path, kind);
            EXPECT_EQ(list.Ids(), (QStringList{"r1", "r2", "r3"}));
            EXPECT_EQ(Counter(), "Total records : 3");
            EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
            EXPECT_EQ(FolderSnapshot(Folder()), stored);
            EXPECT_TRUE(messages.calls.isEmpty());
            search.onShow = nullptr;
            RemoveAny(path);
        }
        // Unreadable before the dialog: the dialog does not open.
        WriteDatabase(lines);
        Replace(kind, path);
        const qsizetype shown = search.shown.size();
        ExpectReadError([this] { mode.Search(); }, path, kind);
        EXPECT_EQ(search.shown.size(), shown);
        RemoveAny(path);
    }
}

// Deleting, showing a record and opening the mode each meet the unreadable file they read.
TEST_F(DatabaseStoreTest, DeleteShowAndOpenStopAtAnUnreadableFile)
{
    const QString db = PathOf(StoreFileName::DbMain);
    const QString kept = PathOf(StoreFileName::SubmPerm);
    for (const Unreadable& kind : kUnreadable) {
        SCOPED_TRACE(kind.name);
        ThreeRecordsFound();
        list.Check({0, 2});
        WriteProfileFile(StoreFileName::SubmPerm, {QStringLiteral("r2\x03")});

        // "Delete from database": the file goes while the question is open.
        messages.onQuestion = [&] { Replace(kind, db); };
        ExpectReadError([this] { records.DeleteFromDatabase(); }, db, kind);
        messages.onQuestion = nullptr;
        QMap<QString, QByteArray> stored = FolderSnapshot(Folder());
        ExpectReadError([this] { records.DeleteFromDatabase(); }, db, kind); // and before the question
        EXPECT_EQ(FolderSnapshot(Folder()), stored);
        EXPECT_EQ(list.Ids(), (QStringList{"r1", "r2", "r3"}));
        EXPECT_EQ(mode.State().Checked, (std::vector<char>{1, 0, 1}));
        EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
        EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::DeleteQuestion});

        // "Show selected record": submperm.vdb cannot be read, so nothing is shown.
        Replace(kind, kept);
        stored = FolderSnapshot(Folder());
        list.selected = 1;
        ExpectReadError([this] { records.ShowSelectedRecord(); }, kept, kind);
        EXPECT_TRUE(content.shown.isEmpty());

        // Opening again: refused with the error, the open mode and its list stay.
        ExpectReadError([this] { mode.OpenDatabaseMode(); }, db, kind);
        EXPECT_TRUE(mode.IsOpen());
        EXPECT_EQ(list.Ids(), (QStringList{"r1", "r2", "r3"}));
        EXPECT_EQ(FolderSnapshot(Folder()), stored);

        // "Save e-mail list" reads no store file: it writes the list it shows.
        files.answer = QDir(dataHome.path()).filePath(QStringLiteral("emails.txt"));
        mode.State().Checked.assign(3, 0);
        ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06")));
        EXPECT_EQ(FileBytes(files.answer), QByteArray("a@x.org\r\nb@x.org\r\nc@x.org\r\n"));
        files.answer.clear();

        RemoveAny(db);
        RemoveAny(kept);
        messages.calls.clear();
    }
    // The form structure is read at opening too.
    MakeFolder(PathOf(StoreFileName::FormStruct));
    ExpectReadError([this] { mode.OpenDatabaseMode(); }, PathOf(StoreFileName::FormStruct), kUnreadable[0]);
}

// The reader takes the file's bytes into memory: a file shortened afterwards (which kills a
// program that mapped it) changes nothing; one that shrinks during the read is a read error; one
// that grows is read to its end.
TEST_F(DatabaseStoreTest, TheReaderCopiesTheFileAndSeesItChangeDuringTheRead)
{
    QStringList many;
    for (int i = 0; i < 60000; ++i)
        many.append(DbLine(QStringLiteral("r%1").arg(i), QStringLiteral("visitor%1@x.org").arg(i), "Name", "5/1/2024"));
    WriteDatabase(many);
    const QString path = PathOf(StoreFileName::DbMain);
    const QByteArray whole = DatabaseBytes();
    ASSERT_GT(whole.size(), 2 << 20); // more than two blocks

    const RecordLines loaded = RecordLines::Load(path);
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(loaded.size(), 60000);
    EXPECT_EQ(loaded.Joined(), whole);

    // Shrinking during the read: after the first block the file is cut to 100 bytes.
    PutBytes(path, whole);
    bool armed = true;
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (armed && done == 1 << 20) {
            ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 100), 0);
        }
    });
    try {
        (void)RecordLines::Load(path);
        ADD_FAILURE() << "no read error";
    } catch (const StoreReadError& error) {
        EXPECT_EQ(QString::fromStdString(error.what()),
                  FileNotReadText(path, QStringLiteral("it was read short (1048576 of %1 bytes)").arg(whole.size())));
    }

    // The same during "Search" (the read after the dialog): the list keeps what it showed.
    PutBytes(path, whole);
    armed = false;
    OpenAndSearch(AllRecords());
    ASSERT_EQ(list.Ids().size(), 60000);
    search.onShow = [&] { armed = true; };
    search.outcomes.append(AllRecords());
    EXPECT_THROW(mode.Search(), StoreReadError);
    EXPECT_EQ(list.Ids().size(), 60000);
    EXPECT_EQ(Counter(), "Total records : 60000");

    // Growing during the read: read to its end.
    const QByteArray more = Crlf({DbLine("late", "late@x.org", "Late", "5/9/2024")});
    PutBytes(path, whole);
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (done == 1 << 20)
            PutBytes(path, more, QIODevice::Append);
    });
    EXPECT_EQ(RecordLines::Load(path).Joined(), whole + more);
}

// Counting the lines in blocks (before the search dialog and the delete question) gives what
// reading them whole gives, also when a line end falls on the border between two blocks.
TEST_F(DatabaseStoreTest, CountingInBlocksAgreesWithReadingWhole)
{
    const QByteArray head((1 << 20) - 1, 'x'); // the first block ends right after it
    const struct {
        QByteArray text;
        qsizetype lines;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"a\r\n\r\nb\rc\n", 4},
        {head + "\r\ny\r\n", 2},
        {head + "\ry", 2},
        {head + "\r", 1},
        {head + "\n\r\n", 2},
        {head + "\r\r\n", 2},
        {head + "xx", 1},
    };
    const QString path = PathOf(StoreFileName::DbMain);
    WriteDatabase({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.right(4).toStdString());
        PutBytes(path, c.text);
        EXPECT_EQ(RecordLines::CountLines(path), c.lines);
        EXPECT_EQ(RecordLines::Load(path).size(), c.lines);
    }
    QFile::remove(path);
    EXPECT_EQ(RecordLines::CountLines(path), 0);
}

// The e-mail and record-ID searches look at the file block by block: with every line a match and
// each line end style, a line (and a CR LF) cut by a block border is found once and whole, and
// the found lines equal those of the search over the whole file.
TEST_F(DatabaseStoreTest, SearchingInBlocksFindsWhatTheWholeFileGives)
{
    const QString path = PathOf(StoreFileName::DbMain);
    WriteDatabase({});
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        QByteArray text;
        for (int i = 0; i < 70000; ++i) {
            const QByteArray email = i % 3 ? "Ann@X.org" : " ann@x.org";
            text += "r" + QByteArray::number(i % 1000) + "\x03\x03" + email + "\x03" "Ann " + QByteArray(i % 50, 'n')
                + "\x03" "5/1/2024\x03" + end;
        }
        text += "r7\x03\x03tail@x.org\x03" "No end\x03" "5/1/2024\x03"; // the last line has no end
        ASSERT_GT(text.size(), 3 << 20);
        PutBytes(path, text);
        const RecordLines whole = RecordLines::Load(path);
        for (const auto& [mail, id, avoid] : {std::tuple{"ANN@x.org", "", false}, std::tuple{"", "r7", false},
                                              std::tuple{"ann@x.org", "r7", true}, std::tuple{"tail@x.org", "", false}}) {
            SCOPED_TRACE(std::string(mail) + "/" + id);
            SearchCriteria c;
            c.mode = SearchMode::Email;
            c.email = QString::fromLatin1(mail);
            c.recordId = QString::fromLatin1(id);
            c.avoidDuplicates = avoid;
            const RecordLines inBlocks = DatabaseSearch::SearchFile(path, c);
            const RecordLines expected = DatabaseSearch::Search(whole, c);
            EXPECT_GT(expected.size(), 0);
            EXPECT_EQ(inBlocks.size(), expected.size());
            EXPECT_EQ(inBlocks.Joined(), expected.Joined());
        }
    }
}

// A record longer than two blocks (its name) is looked at whole by the block-wise e-mail and ID
// searches, wherever the address and the line ends fall.
TEST_F(DatabaseStoreTest, ARecordLongerThanABlockIsSearchedWhole)
{
    const QString path = PathOf(StoreFileName::DbMain);
    WriteDatabase({});
    const QByteArray longName = QByteArray(5 << 19, 'N') + " ann@x.org";
    const QByteArray text = "r1\x03\x03" "bob@x.org\x03" "Bob\x03" "5/1/2024\x03\r\n"
                            "r2\x03\x03" "Ann@X.org\x03" + longName + "\x03" "5/1/2024\x03\r"
                            "r3\x03\x03" "ann@x.org\x03" + longName + "\x03" "5/1/2024\x03";
    PutBytes(path, text);
    const RecordLines whole(text);
    for (const auto& [mail, id] : {std::pair{"ann@x.org", ""}, std::pair{"", "r3"}, std::pair{"bob@x.org", "r2"}}) {
        SCOPED_TRACE(std::string(mail) + "/" + id);
        SearchCriteria c;
        c.mode = SearchMode::Email;
        c.email = QString::fromLatin1(mail);
        c.recordId = QString::fromLatin1(id);
        const RecordLines expected = DatabaseSearch::Search(whole, c);
        EXPECT_GT(expected.size(), 0);
        EXPECT_EQ(DatabaseSearch::SearchFile(path, c).Joined(), expected.Joined());
    }
}

// The first record of each address (trimmed, letter case ignored), found while the file is read
// block by block, given by a plain pass over the lines of the whole file.
RecordLines FirstOfEachAddress(const RecordLines& all)
{
    QSet<QByteArray> seen;
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!seen.contains(DatabaseSearch::EmailKey(all.Pieces(i).email))) {
            seen.insert(DatabaseSearch::EmailKey(all.Pieces(i).email));
            kept.push_back(i);
        }
    }
    return all.Subset(kept);
}

// "Search" of all records without duplicates reads the file in blocks and removes repeats as it
// goes: an address repeated blocks later, in other letter case, with blanks, not plain ASCII, on
// a malformed line (no address), behind a first block of one long line (so the table must grow
// past its first estimate); and a file that grows or shrinks during the read.
TEST_F(DatabaseStoreTest, DuplicatesAreRemovedAsTheFileIsRead)
{
    const QString path = PathOf(StoreFileName::DbMain);
    WriteDatabase({});
    const auto line = [](int i, const QByteArray& email, const QByteArray& end) {
        return "r" + QByteArray::number(i) + "\x03\x03" + email + "\x03Name " + QByteArray(i % 40, 'n') + "\x03" "5/1/2024\x03"
            + end;
    };
    const QByteArray ends[] = {"\r\n", "\n", "\r"};
    QByteArray text = line(0, "first@x.org", "\x03tail\r\n") + line(1, "Long@x.org ", "");
    text.insert(text.size() - 13, QByteArray(1 << 20, 'L')); // the second line fills the first block
    text += "\r\n";
    for (int i = 2; i < 120000; ++i) {
        const int visitor = i % 3 == 0 ? i / 7 : i; // every third record a visitor seen before
        QByteArray email = "v" + QByteArray::number(visitor) + "@x.org";
        if (i % 5 == 0)
            email = " " + email.toUpper() + "\t";
        if (i % 1000 == 1)
            email = i % 2 ? "J\xC3\x96RG@x.org" : "j\xC3\xB6rg@X.org";
        if (i % 997 == 0)
            email = "long@X.ORG";
        text += i % 1500 == 7 ? QByteArray("malformed") + ends[i % 3] : line(i, email, ends[i % 3]);
    }
    ASSERT_GT(text.size(), 5 << 20);
    SearchCriteria all = AllRecords(true);

    PutBytes(path, text);
    RecordLines expected = FirstOfEachAddress(RecordLines::Load(path));
    ASSERT_GT(expected.size(), 60000);
    ASSERT_LT(expected.size(), 100000);
    EXPECT_EQ(DatabaseSearch::SearchFile(path, all).Joined(), expected.Joined());
    EXPECT_EQ(DatabaseSearch::Search(RecordLines::Load(path), all).Joined(), expected.Joined());

    // Growing after the first block: the last line goes on and new and old addresses follow.
    QByteArray more;
    for (int i = 0; i < 50000; ++i)
        more += line(200000 + i, "V" + QByteArray::number(i * 3) + "@x.org", "\r\n");
    const QByteArray open = text + "r9\x03\x03" "fir";
    const QByteArray rest = "st@X.org\x03" "Open\x03" "5/1/2024\x03\r\n" + more;
    PutBytes(path, open);
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (done == 1 << 20)
            PutBytes(path, rest, QIODevice::Append);
    });
    const RecordLines grown = DatabaseSearch::SearchFile(path, all);
    RecordLines::SetReadProbe({});
    expected = FirstOfEachAddress(RecordLines(open + rest));
    EXPECT_EQ(grown.Joined(), expected.Joined());

    // Shrinking after the first block: the read error, no list.
    PutBytes(path, text);
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (done == 1 << 20)
            PutBytes(path, "r1\x03\x03");
    });
    EXPECT_THROW((void)DatabaseSearch::SearchFile(path, all), StoreReadError);
}

// Every counted write step of "Delete from database" fails in turn: dbmain.vdb is all before or
// all after, the list equals the file, an error names the file, and the same delete completes.
TEST_F(DatabaseStoreTest, DeleteIsAllOrNothingAtEveryFailingStep)
{
    ThreeRecordsFound();
    const QString path = PathOf(StoreFileName::DbMain);
    const QByteArray before = Crlf(lines);
    const QByteArray after = Crlf({lines[1]});
    const auto deleteFirstAndLast = [&] {
        WriteDatabase(lines);
        search.outcomes.append(AllRecords());
        mode.Search();
        list.Check({0, 2});
        messages.calls.clear();
    };
    deleteFirstAndLast();
    StoreFaults::Clear();
    records.DeleteFromDatabase();
    const int steps = StoreFaults::Steps();
    ASSERT_GT(steps, 4);
    ASSERT_EQ(DatabaseBytes(), after);
    const QMap<QString, QByteArray> afterFiles = FolderSnapshot(Folder());

    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        deleteFirstAndLast();
        const QMap<QString, QByteArray> beforeFiles = FolderSnapshot(Folder());
        StoreFaults::FailStep(step, EIO);
        bool failed = false;
        try {
            records.DeleteFromDatabase();
        } catch (const StoreWriteError& error) {
            failed = true;
            EXPECT_EQ(QString::fromStdString(error.what()), FileNotWrittenText(path, QStringLiteral("Input/output error")));
        }
        StoreFaults::Clear();
        EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
        EXPECT_EQ(DatabaseBytes(), failed ? before : after);
        // A record left by a failed clean-up is finished by the folder's next use.
        StoreCommit::Recover(Folder());
        if (failed) {
            EXPECT_EQ(FolderSnapshot(Folder()), beforeFiles);
            EXPECT_EQ(list.Ids(), (QStringList{"r1", "r2", "r3"}));
            EXPECT_EQ(mode.State().Checked, (std::vector<char>{1, 0, 1}));
            EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::DeleteQuestion});
            records.DeleteFromDatabase(); // the same command again
        }
        EXPECT_EQ(FolderSnapshot(Folder()), afterFiles);
        EXPECT_EQ(mode.State().ResultList.Joined(), DatabaseBytes()); // the list is the file
        EXPECT_EQ(list.Ids(), QStringList{"r2"});
        EXPECT_EQ(MessageTexts().last(), DatabaseTexts::Deleted);
    }
}

// A delete that died after its commit point is finished when the mode is opened again.
TEST_F(DatabaseStoreTest, OpeningFinishesAnInterruptedDelete)
{
    ThreeRecordsFound();
    list.Check({1});
    const QString record = QDir(Folder()).filePath(QString::fromLatin1(StoreCommit::RecordName));
    bool interrupted = false;
    for (int step = 1; step < 40 && !interrupted; ++step) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StoreFaults::CrashAtStep(step);
            records.DeleteFromDatabase();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) != 86)
            break; // the delete ran to its end without meeting the step
        interrupted = QFile::exists(record) && DatabaseBytes() == Crlf(lines);
        if (!interrupted) {
            StoreCommit::Recover(Folder());
            WriteDatabase(lines);
        }
    }
    ASSERT_TRUE(interrupted);
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(DatabaseBytes(), Crlf({lines[0], lines[2]}));
    EXPECT_EQ(FolderSnapshot(Folder()).keys(), QStringList{StoreFileName::DbMain});
}

} // namespace
} // namespace velmora::test
