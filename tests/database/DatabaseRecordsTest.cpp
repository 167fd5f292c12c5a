// Removing found records from the list, deleting them from dbmain.vdb, showing one record, and
// the two exports of the found records.
#include "DatabaseFixture.h"

#include "database/DatabaseTexts.h"
#include "database/RecordContent.h"
#include "database/RecordExport.h"
#include "database/SaveFolderMemory.h"
#include "foundation/StoreError.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace velmora::test {
namespace {

// Fixture for the record commands: FiveRecords puts a known five-line database behind an open,
// fully searched list, and Crlf turns kept lines into the exact bytes dbmain.vdb must hold
// afterwards.
class DatabaseRecordsTest : public DatabaseFixture {
protected:
    // Writes the file before OpenAndSearch so the all-records search reads these five lines,
    // leaving r1 to r5 listed in file order.
    void FiveRecords()
    {
        lines = {DbLine("r1", "a@x.org", "Ann", "5/1/2024"), DbLine("r2", "b@x.org", "Bob", "5/2/2024"),
                 DbLine("r3", "c@x.org", "Cid", "5/3/2024"), DbLine("r4", "d@x.org", "Dan", "5/4/2024"),
                 DbLine("r5", "e@x.org", "Eve", "5/5/2024")};
        WriteDatabase(lines);
        OpenAndSearch(AllRecords());
        // Clears the calls made while opening and searching, so each test's MessageTexts holds
        // only the messages of its own commands.
        messages.calls.clear();
    }
    // Joins the lines with CRLF, ends the last one with CRLF too, then encodes as UTF-8: {"a","b"}
    // gives "a\r\nb\r\n". Expected file contents are built this way, so a rewrite must keep CRLF
    // endings and the final line end.
    [[nodiscard]] static QByteArray Crlf(const QStringList& kept) { return (kept.join("\r\n") + "\r\n").toUtf8(); }

    // The five lines exactly as written, in file order; tests pick entries by index to state which
    // lines must survive a delete.
    QStringList lines;
};

// Checking rows 1 and 3 (r2 and r4) and running actDBmain03 removes them from the list alone:
// three rows stay, the counter follows, the check flags shrink to three cleared entries, and the
// question comes before the result.
TEST_F(DatabaseRecordsTest, RemoveFromListDropsTheCheckedRowsOnly)
{
    FiveRecords();
    list.Check({1, 3});
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain03")));
    EXPECT_EQ(list.Ids(), (QStringList{"r1", "r3", "r5"}));
    EXPECT_EQ(Counter(), "Total records : 3");
    EXPECT_EQ(mode.State().Checked, (std::vector<char>{0, 0, 0}));
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::RemoveQuestion, DatabaseTexts::Removed}));
    EXPECT_EQ(DatabaseBytes(), Crlf(lines)); // the file is not touched

    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain03"))); // nothing checked: asks, then says so
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::RemoveQuestion, DatabaseTexts::NothingToRemove}));
    // With nothing checked, the list keeps its three rows.
    EXPECT_EQ(list.Ids().size(), 3);
}

// actDBmain04 asks, then rewrites dbmain.vdb without the checked rows 0 and 2 (r1 and r3); the
// remaining lines keep their order, the list drops the same rows, and DatabaseList is left empty.
TEST_F(DatabaseRecordsTest, DeleteTakesExactlyTheCheckedLinesFromTheFile)
{
    FiveRecords();
    list.Check({0, 2});
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04")));
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::DeleteQuestion, DatabaseTexts::Deleted}));
    EXPECT_EQ(DatabaseBytes(), Crlf({lines[1], lines[3], lines[4]}));
    EXPECT_EQ(list.Ids(), (QStringList{"r2", "r4", "r5"}));
    EXPECT_EQ(Counter(), "Total records : 3");
    EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
}

TEST_F(DatabaseRecordsTest, DeleteWithSharedIdsTakesTheCheckedLineFirst)
{
    // Two lines of one Id: checking the first takes the first (the whole line matches), not the
    // last. A line changed since the search goes by its Id, the last line with it.
    const QString first = DbLine("r1", "a@x.org", "Ann", "5/1/2024");
    const QString second = DbLine("r1", "other@x.org", "Other", "5/9/2024");
    const QString third = DbLine("r2", "b@x.org", "Bob", "5/2/2024");
    WriteDatabase({first, second, third});
    OpenAndSearch(AllRecords());
    list.Check({0});
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04")));
    // The first r1 line matched byte for byte, so it went and the second r1 line stays.
    EXPECT_EQ(DatabaseBytes(), Crlf({second, third}));

    const QString renamed = DbLine("r2", "b@x.org", "Bob Renamed", "5/2/2024");
    const QString another = DbLine("r2", "z@x.org", "Zed", "5/3/2024");
    // The file is rewritten behind the list: the r2 line the list shows no longer exists as it
    // was, while two other r2 lines do.
    WriteDatabase({renamed, second, another});
    list.Check({1}); // the list still shows the old r2 line
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04")));
    // With no exact match the Id decides, so the last r2 line, another, is deleted and renamed
    // stays.
    EXPECT_EQ(DatabaseBytes(), Crlf({renamed, second}));
}

// Three refusals in a row, an empty list, a list with nothing checked and a cancelled question;
// none of them changes the file, the list or DatabaseList.
TEST_F(DatabaseRecordsTest, DeleteRefusalsAndCancelLeaveEverything)
{
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04"))); // empty list
    // FiveRecords clears the messages, so the refusal for the empty list above is not among the
    // texts checked below.
    FiveRecords();
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04"))); // nothing checked
    list.Check({4});
    // The scripted answer to the delete question; the checked row 4 must survive because of it.
    messages.answers = {QStringLiteral("cancel")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04")));
    // NothingToDelete comes from the run with nothing checked and DeleteQuestion from the
    // cancelled one; the cancel adds no message after the question.
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::NothingToDelete, DatabaseTexts::DeleteQuestion}));
    EXPECT_EQ(DatabaseBytes(), Crlf(lines));
    EXPECT_EQ(list.Ids().size(), 5);
    EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
}

// Makes the rewrite of dbmain.vdb fail after the user has agreed, calling DeleteFromDatabase
// directly so the StoreWriteError can be caught here.
TEST_F(DatabaseRecordsTest, FailedWriteKeepsTheFileAndTheList)
{
    FiveRecords();
    list.Check({0});
    // While the question is open, files may grow to a few bytes only (this binds root too), so the
    // new dbmain.vdb cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limits, kept so the lambda lowers only the soft limit and the test can restore
    // both afterwards.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Runs when the question is shown, so the search and the reads before it happen under the
    // normal limit and only the write after the answer meets the 16-byte cap.
    messages.onQuestion = [before] {
        rlimit tiny = before;
        tiny.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    };
    EXPECT_THROW(records.DeleteFromDatabase(), StoreWriteError);
    // Restores the limit before the file is read back, so the later checks and tests run
    // unrestricted.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(DatabaseBytes(), Crlf(lines));
    EXPECT_EQ(list.Ids().size(), 5);
    // The failed delete keeps the check on row 0 as well as the list and the file.
    EXPECT_EQ(mode.State().Checked[0], 1);
}

// The file is removed while the question is open: the delete then finds no records, reports
// NoRecords and writes nothing, so no empty dbmain.vdb appears and the list keeps its five rows.
TEST_F(DatabaseRecordsTest, DatabaseGoneDuringTheQuestionIsNotWrittenEmpty)
{
    FiveRecords();
    list.Check({0});
    const QString path = ProfileFilePath(QStringLiteral("p1"), StoreFileName::DbMain);
    messages.onQuestion = [path] { ASSERT_TRUE(QFile::remove(path)); };
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain04")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::DeleteQuestion, DatabaseTexts::NoRecords}));
    EXPECT_EQ(list.Ids().size(), 5);
}

// Shows records from the kept submissions: the form structure supplies the fields and their
// labels, and a submission is used only when its Id equals the record's exactly; otherwise the
// database line is shown alone.
TEST_F(DatabaseRecordsTest, ShowRecordUsesTheKeptSubmissionWithAnExactId)
{
    // Three form fields: Email labelled E-mail, city with an empty label, and missing labelled
    // Missing, which the submission never fills.
    WriteProfileFile(StoreFileName::FormStruct,
                     {QStringLiteral("Email\x03" "E-mail\x03\x03\x03"), QStringLiteral("city\x03\x03\x03\x03"),
                      QStringLiteral("missing\x03Missing\x03\x03\x03")});
    RMailUnitIn kept;
    kept.Id = QStringLiteral("r2");
    kept.Date = QDateTime(QDate(2024, 5, 2), QTime(9, 30));
    kept.Body = QStringLiteral("<!tbID>p1</!tbID><!email>b@x.org</!email><!city><b>Oslo</b></!city><!note>hi</!note>");
    RMailUnitIn otherCase = kept;
    otherCase.Id = QStringLiteral("R1");
    // R1 is kept first and differs only in letter case, so r1 must not pick it up.
    ASSERT_TRUE(AppendKeptSubmission(QStringLiteral("p1"), otherCase));
    ASSERT_TRUE(AppendKeptSubmission(QStringLiteral("p1"), kept));
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "5/1/2024 10:00:00 AM"), DbLine("r2", "b@x.org", "Bob", "5/2/2024")});
    OpenAndSearch(AllRecords());

    // With no row selected the command only reports NoRecordChosen, the single message of this
    // test.
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain05"))); // nothing selected
    list.selected = 1;
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain05")));
    list.selected = 0; // only "R1" is kept: r1 shows its record alone
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain05")));
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::NoRecordChosen});
    using S = RecordPieceStyle;
    ASSERT_EQ(content.shown.size(), 2);
    // Form fields come first in form order, shown by label or by name when the label is empty; the
    // body's lowercase email tag does not fill Email, and city keeps its markup. Leftover tags
    // follow as Other, the tbID tag is left out, then the record's Id and its date.
    EXPECT_EQ(content.shown[0], (QList<RecordContentPiece>{{"E-mail", "", S::Field},
                                                           {"city", "<b>Oslo</b>", S::Field},
                                                           {"Missing", "", S::Field},
                                                           {"email", "b@x.org", S::Other},
                                                           {"note", "hi", S::Other},
                                                           {"Record ID", "r2", S::Other},
                                                           {"date", "5/2/2024", S::Other}}));
    // Without a matching kept submission the database line gives E-mail, Name and Date, with the
    // time cut from 5/1/2024 10:00:00 AM, then the Record ID.
    EXPECT_EQ(content.shown[1], (QList<RecordContentPiece>{{"E-mail", "a@x.org", S::Field},
                                                           {"Name", "Ann", S::Field},
                                                           {"Date", "5/1/2024", S::Field},
                                                           {"Record ID", "r1", S::Other}}));
}

// The kept submissions are found by a block-wise byte scan: the Id must stand at a line start (any
// line end before it), the first such line from the starting place wins (else the first from the
// file's start), and neither a match nor the found line may be lost where two blocks meet or where
// the scan started.
TEST(FindKeptSubmissionTest, FindsALineStartingWithTheId)
{
    // Each case rewrites submperm.vdb inside a temporary folder; write truncates, so no bytes of
    // an earlier case remain.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("submperm.vdb"));
    const auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Lines that must not match before the real one: R2 in upper case, r2 behind x, r2x with a
    // longer Id, and r2 inside text after a lone CR; r2 found then starts after a lone CR, and a
    // second r2 line follows it.
    const QByteArray mixed = "R2\x03upper\r\nxr2\x03inside\nr2x\x03longer\rbody r2\x03in text\r"
                             "r2\x03" "found\r\nr2\x03second\r\n";
    // 1 MiB of filler, one scan block; pieces of it put a key or a line break exactly at a block
    // edge.
    const QByteArray block(1 << 20, 'a'); // the size of one block of the scan
    // early sits at offset 0 and late 12 bytes past 6 MiB, followed by two more blocks, so a scan
    // started between them must pick late and one started after late must wrap round to early.
    const QByteArray twoMany = "r2\x03" "early\r\n" + block + block + block + block + block + block
                               + "\r\nr2\x03late\r\n" + block + block;
    struct Case {
        const char* what;
        QByteArray bytes;
        QString id;
        qsizetype from;
        std::optional<QByteArray> expected;
    };
    // In key across two blocks the newline is at offset 1 MiB - 3, so r2 fills the first block's
    // last two bytes and the separator opens the second; in line break ends a block the newline is
    // the first block's last byte. In the last-but-one case r2 begins at offset 5 and the scan at
    // 6, inside the key, yet the line is found.
    const Case cases[] = {
        {"after other ids", mixed, "r2", 0, "r2\x03" "found"},
        {"at the file's start", "r2\x03" "first", "r2", 0, "r2\x03" "first"},
        {"letter case counts", mixed, "R2", 0, "R2\x03upper"},
        {"not at a line start", "xr2\x03no\r\n", "r2", 0, std::nullopt},
        {"key across two blocks", block.first(block.size() - 3) + "\nr2\x03split\r\n", "r2", 0, "r2\x03split"},
        {"line break ends a block", block.first(block.size() - 1) + "\nr2\x03next\r\n", "r2", 0, "r2\x03next"},
        {"line across three blocks", "r0\x03-\r\nr2\x03" + block + block + "z\r\nr2\x03later", "r2", 0,
         "r2\x03" + block + block + "z"},
        {"the first line behind the start", twoMany, "r2", 3 * block.size(), "r2\x03late"},
        {"back to the file's start", twoMany, "r2", twoMany.size() - 10, "r2\x03" "early"},
        {"a line that starts just before the start", "aaaa\nr2\x03x\n", "r2", 6, "r2\x03x"},
        {"nowhere", twoMany, "r3", 3 * block.size(), std::nullopt},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        // The key is the Id followed by the \x03 separator, so r2 never matches r2x; from is the
        // byte offset where the scan begins.
        const auto found = RecordLines::FindLineStartingWith(path, c.id.toUtf8() + '\x03', c.from);
        // The found line carries no line end, as the expected values show.
        EXPECT_EQ(found ? std::optional(found->line) : std::nullopt, c.expected) << c.what;
        if (found) {
            // offset must be the line's first byte in the file, checked by cutting the same length
            // out of the written bytes.
            EXPECT_EQ(c.bytes.mid(found->offset, found->line.size()), found->line) << c.what;
        }
    }

    // The record's place in dbmain.vdb leads the scan of submperm.vdb; text is read as the store reads it.
    const QString dbMain = folder.filePath(QStringLiteral("dbmain.vdb"));
    QFile db(dbMain);
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    // Two lines of 18 bytes each, r2 the second.
    db.write("r1\x03\x03" "a\x03" "A\x03" "5/1/2024\r\nr2\x03\x03" "b\x03" "B\x03" "5/2/2024\r\n");
    db.close();
    EXPECT_DOUBLE_EQ(RecordContent::PlaceInArchive(dbMain, QStringLiteral("r2")), 0.5);
    EXPECT_EQ(RecordContent::PlaceInArchive(dbMain, QStringLiteral("r9")), 0);
    // A list that still holds the whole file knows the place without reading the file again.
    const RecordLines loaded = RecordLines::Load(dbMain);
    // ShareOfFile answers from the loaded lines: row 1 of the whole file is at 0.5. A reordered
    // subset holding both lines still knows it, one line alone does not, and lines built from
    // bytes have no file to share.
    EXPECT_EQ(loaded.ShareOfFile(1), std::optional(0.5));
    EXPECT_EQ(loaded.Subset({1, 0}).ShareOfFile(0), std::optional(0.5)) << "most of the file: shared";
    EXPECT_EQ(loaded.Subset({1}).ShareOfFile(0), std::nullopt) << "a line of its own";
    EXPECT_EQ(RecordLines(QByteArray("a\r\nb")).ShareOfFile(1), std::nullopt) << "not from a file";
    // The scan starts at most 8 MiB plus 1/256 of the file before the place: behind "early" here.
    QByteArray far = "r2\x03" "early\r\n";
    // far is about 14 MiB: early at 0, late just past 12 MiB. Place 0.9 is near 12.6 MiB, so the
    // scan starts no earlier than about 12.6 - 8 - 0.05 = 4.5 MiB, after early and before late.
    for (int i = 0; i < 12; ++i)
        far += block;
    far += "\r\nr2\x03late\r\n" + block + block;
    write(far);
    EXPECT_EQ(RecordContent::FindKeptSubmission(path, QStringLiteral("r2"), 0.9), QStringLiteral("r2\x03late"));
    // No line of far starts with a blank followed by the separator.
    EXPECT_EQ(RecordContent::FindKeptSubmission(path, QStringLiteral(" "), 0), std::nullopt);
    write("r2\x03J\xC3\xB6rg\r\n");
    // UTF-8 bytes come back as text, ö included, when called without a place.
    EXPECT_EQ(RecordContent::FindKeptSubmission(path, QStringLiteral("r2")), QStringLiteral("r2\x03J\u00f6rg"));
    QFile::remove(path);
    EXPECT_EQ(RecordContent::FindKeptSubmission(path, QStringLiteral("r2")), std::nullopt) << "missing file";
}

// A kept submission alone is not enough: without a FormStruct file the command reports
// NoFormStructure and shows nothing. Once submperm.vdb is gone, the database line is shown by
// itself.
TEST_F(DatabaseRecordsTest, FullFormNeedsTheFormStructure)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "bad date")});
    RMailUnitIn kept;
    kept.Id = QStringLiteral("r1");
    ASSERT_TRUE(AppendKeptSubmission(QStringLiteral("p1"), kept));
    OpenAndSearch(AllRecords());
    list.selected = 0;
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain05")));
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::NoFormStructure});
    EXPECT_TRUE(content.shown.isEmpty());
    QFile::remove(ProfileFilePath(QStringLiteral("p1"), StoreFileName::SubmPerm));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain05"))); // the unreadable date is shown as stored
    ASSERT_EQ(content.shown.size(), 1);
    // Piece 2 is the Date: an unreadable date is shown as stored rather than cut to a day.
    EXPECT_EQ(content.shown[0][2].value, "bad date");
}

TEST_F(DatabaseRecordsTest, EmailListKeepsOrderCaseAndEmptyAddresses)
{
    // Forgets the remembered save folder, so the first dialog below starts as in a new run.
    ApplicationSaveFolder().Forget(); // a fresh run
    WriteDatabase({DbLine("r1", "Ann@X.org", "Ann", "5/1/2024"), DbLine("r2", "", "No mail", "5/1/2024"),
                   DbLine("r3", "j\u00f6rg@x.org", "J\u00f6rg", "5/1/2024")});
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06"))); // empty list: refused, no dialog
    EXPECT_TRUE(files.asked.isEmpty());
    search.outcomes.append(AllRecords());
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain02")));
    // The target sits in an Out folder of the data home, made before the dialog is answered.
    const QString path = QDir(dataHome.path()).filePath(QStringLiteral("Out/Emails.TXT"));
    ASSERT_TRUE(QDir(dataHome.path()).mkdir(QStringLiteral("Out")));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06"))); // cancelled: nothing written, nothing said
    files.answer = path;
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06")));
    // One address per line in list order, letter case kept, r2's empty address as an empty line,
    // CRLF endings and UTF-8 for ö.
    EXPECT_EQ(FileBytes(path), QByteArray("Ann@X.org\r\n\r\nj\xC3\xB6rg@x.org\r\n"));
    // The first dialog of the run starts in the documents folder, the next one where the last file went.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Dialog arguments: start folder, suggested file name and filter; the documents folder is used
    // when it exists, otherwise the home folder.
    EXPECT_EQ(files.asked.first(), (QStringList{QDir(documents).exists() ? documents : QDir::homePath(),
                                                "emailList.txt", DatabaseTexts::TextFilter}));
    EXPECT_EQ(files.asked.at(1).first(), files.asked.first().first()); // cancelled: nothing remembered
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06")));
    // After a save, the next dialog starts in the folder of the file just written.
    EXPECT_EQ(files.asked.last().first(), QDir(dataHome.path()).filePath(QStringLiteral("Out")));
    // The empty-list refusal, then one saved message for each of the two saves; the cancel added
    // none.
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::NoRecordsInList, DatabaseTexts::EmailListSaved + path,
                                           DatabaseTexts::EmailListSaved + path}));

    messages.calls.clear();
    files.answer = QDir(dataHome.path()).filePath(QStringLiteral("Out"));  // a folder cannot be written
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain06")));
    // An unwritable target reports FileNotWritten with the chosen path.
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::FileNotWritten + files.answer});
}

// CSV export with header E-mail, Name, Date, Record ID: a cell with a comma or quote is quoted
// with inner quotes doubled; cells starting with =, +, @ or - get a leading apostrophe, Ids
// included; the \x04 in a name becomes CRLF inside a quoted cell; 10:00:00 PM turns into 22:00:00
// and a bare day into 00:00:00; an unreadable date is copied and 12/30/1899 leaves the cell empty.
TEST_F(DatabaseRecordsTest, CsvQuotesAndNeutralisesCells)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Smith, \"Jo\"", "5/1/2024 10:00:00 PM"),
                   DbLine("r2", "=cmd@x.org", "+1 line\x04two", "5/2/2024"),
                   DbLine("-3", "@x.org", "J\u00f6rg", "not a date"),
                   DbLine("r4", "d@x.org", "No date", "12/30/1899")});
    OpenAndSearch(AllRecords());
    files.answer = QDir(dataHome.path()).filePath(QStringLiteral("found.csv"));
    ASSERT_TRUE(commands.Run(QString::fromLatin1(EmailListExporter::CsvCommand)));
    EXPECT_EQ(FileBytes(files.answer),
              QByteArray("E-mail,Name,Date,Record ID\r\n"
                         "a@x.org,\"Smith, \"\"Jo\"\"\",2024-05-01 22:00:00,r1\r\n"
                         "'=cmd@x.org,\"'+1 line\r\ntwo\",2024-05-02 00:00:00,r2\r\n"
                         "'@x.org,J\xC3\xB6rg,not a date,'-3\r\n"
                         "d@x.org,No date,,r4\r\n"));
    // The save dialog suggests records.csv.
    EXPECT_EQ(files.asked.first()[1], "records.csv");
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::CsvSaved + files.answer});
}

} // namespace
} // namespace velmora::test
