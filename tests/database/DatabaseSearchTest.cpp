// Opening database mode and searching: the four modes with their edge cases, duplicate removal,
// the counter, cancelling, and the state the mode leaves behind.
#include "DatabaseFixture.h"

#include "database/DatabaseSearch.h"
#include "database/DatabaseTexts.h"
#include "database/SearchDialogRules.h"

#include <QDir>

namespace velmora::test {
namespace {

using DatabaseSearchTest = DatabaseFixture;

// actMainWork04 shows page 9 with the database group and the profile menu, sets the mode to
// db-main and keeps the current profile, yet reads no records though dbmain.vdb holds one: both
// lists stay empty until a search.
TEST_F(DatabaseSearchTest, OpeningShowsTheEmptyModeAndReadsNoRecords)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "5/1/2024")});
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_EQ(view.page, 9);
    EXPECT_EQ(view.title, "DATABASE MANAGEMENT");
    EXPECT_EQ(view.group, "panDatabase");
    EXPECT_EQ(view.controlBar, false);
    EXPECT_EQ(view.topMenu, TopMenu::ProfileDatabase);
    EXPECT_EQ(state.CurrentMode, "db-main");
    EXPECT_EQ(Counter(), "Total records : 0");
    EXPECT_TRUE(mode.State().ResultList.isEmpty());
    EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
    EXPECT_EQ(mode.State().CurrentProfile.Id, "p1");
}

// Without a chosen profile (index -1) the command reports NoProfileChosen; with a profile whose
// folder does not exist it reports NoRecords. Neither shows a page or opens the mode, and the
// folder is not created.
TEST_F(DatabaseSearchTest, OpeningIsRefusedWithoutAProfileOrItsFolder)
{
    state.CurrentProfileIndex = -1;
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    state.CurrentProfileIndex = 0; // chosen, but its folder was never made
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    EXPECT_EQ(MessageTexts(), (QStringList{DatabaseTexts::NoProfileChosen, DatabaseTexts::NoRecords}));
    EXPECT_FALSE(view.page.has_value());
    EXPECT_FALSE(mode.IsOpen());
    EXPECT_FALSE(QDir(ProfileFolder(QStringLiteral("p1"))).exists());
}

// actDBmain07 and actDBmain08 are enabled only when the SMTP file has a default route, and this is
// worked out again at each opening: with no yes line both stay off and OutgoingRoute is empty.
TEST_F(DatabaseSearchTest, MessageCommandsFollowTheDefaultRouteAtEveryOpening)
{
    // True only when both commands are enabled.
    const auto enabled = [this] {
        return commands.Find(QStringLiteral("actDBmain07"))->enabled && commands.Find(QStringLiteral("actDBmain08"))->enabled;
    };
    WriteProfileFile(StoreFileName::Smtp, {SmtpLine("s1", "no")});
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(mode.State().OutgoingRoute.has_value());
    WriteProfileFile(StoreFileName::Smtp, {SmtpLine("s1", "yes"), SmtpLine("s2", "yes"), SmtpLine("s3", "no")});
    ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(mode.State().OutgoingRoute.has_value());
    EXPECT_EQ(mode.State().OutgoingRoute->Id, "s2"); // the last default counts
}

// Seven lines exercise each search mode, and results keep file order. r3's address has blanks and
// r1's letters, R1 differs from r1 only in case, r5 has an unreadable date and the broken line is
// listed with an empty Id.
TEST_F(DatabaseSearchTest, EachModeFindsItsRecordsInFileOrder)
{
    WriteDatabase({DbLine("r1", "Ann@X.org", "Ann", "5/1/2024 11:59:59 PM"),
                   DbLine("r2", "bob@y.org", "Bob", "5/2/2024"),
                   DbLine("r3", " ann@x.org ", "Ann again", "5/2/2024 11:59:59 PM"),
                   DbLine("R1", "", "Nobody", "5/3/2024 12:00:01 AM"),
                   DbLine("r5", "cid@z.org", "Cid", "not a date"),
                   QStringLiteral("broken line"),
                   DbLine("r7", "dan@z.org", "Dan", "5/4/2024")});
    const QDate may2(2024, 5, 2);
    // Each builder turns avoidDuplicates off, so only its own mode's rule decides what is found.
    const auto time = [](QDate from, QTime fromTime, QDate until, QTime untilTime) {
        SearchCriteria c;
        c.mode = SearchMode::Time;
        c.avoidDuplicates = false;
        c.from = QDateTime(from, fromTime);
        c.until = QDateTime(until, untilTime);
        return c;
    };
    const auto positions = [](int start, int end) {
        SearchCriteria c;
        c.mode = SearchMode::Quantities;
        c.avoidDuplicates = false;
        c.startPosition = start;
        c.endPosition = end;
        return c;
    };
    const auto email = [](const QString& address, const QString& id) {
        SearchCriteria c;
        c.mode = SearchMode::Email;
        c.avoidDuplicates = false;
        c.email = address;
        c.recordId = id;
        return c;
    };
    const struct {
        const char* name;
        SearchCriteria criteria;
        QStringList ids;
    } cases[] = {
        {"all records", AllRecords(), {"r1", "r2", "r3", "R1", "r5", "", "r7"}},
        {"all records without duplicates", AllRecords(true), {"r1", "r2", "R1", "r5", "r7"}},
        {"one day, pickers at noon", time(may2, QTime(12, 0), may2, QTime(12, 0)), {"r2", "r3"}},
        {"day boundaries", time(QDate(2024, 5, 1), QTime(23, 59, 59), QDate(2024, 5, 3), QTime(0, 0)),
         {"r1", "r2", "r3", "R1"}},
        {"positions 3 to 5", positions(3, 5), {"r3", "R1", "r5"}},
        {"positions past the end", positions(6, 10), {"", "r7"}},
        {"start 0 counts as 1", positions(0, 1), {"r1"}},
        {"e-mail in other case and blanks", email(QStringLiteral("  ANN@x.ORG "), {}), {"r1", "r3"}},
        {"record ID is exact", email({}, QStringLiteral(" R1 ")), {"R1"}},
        {"e-mail or record ID", email(QStringLiteral("bob@y.org"), QStringLiteral("r7")), {"r2", "r7"}},
    };
    // Each case reopens the mode and searches afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAndSearch(c.criteria);
        EXPECT_EQ(list.Ids(), c.ids);
        EXPECT_EQ(Counter(), QStringLiteral("Total records : %1").arg(c.ids.size()));
        EXPECT_TRUE(mode.State().DatabaseList.isEmpty());
        // The dialog is told 7 for its position boxes, the count of lines in the file with the
        // broken one included.
        EXPECT_EQ(search.counts.last(), 7); // the position boxes reach the last record
    }
    // No case warned, since each found at least one record.
    EXPECT_TRUE(messages.calls.isEmpty()) << MessageTexts().join(u'|').toStdString();
}

// A search with no match empties the result list, sets the counter to 0 and shows one warning
// captioned SEARCH COMPLETED.
TEST_F(DatabaseSearchTest, NothingFoundEmptiesTheListAndWarns)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "5/1/2024")});
    OpenAndSearch(AllRecords());
    SearchCriteria none;
    none.mode = SearchMode::Email;
    none.recordId = QStringLiteral("r9");
    search.outcomes.append(none);
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain02")));
    EXPECT_TRUE(mode.State().ResultList.isEmpty());
    EXPECT_EQ(Counter(), "Total records : 0");
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, "warning");
    EXPECT_EQ(messages.calls[0].caption, "SEARCH COMPLETED");
    EXPECT_EQ(messages.calls[0].text, DatabaseTexts::NothingFound);
}

// With no outcome scripted the dialog is cancelled and the list and counter stay. The dialog was
// shown reset to all records, duplicates avoided, positions 1 to 100 and blank e-mail and Id. With
// an empty database the dialog is skipped, NoRecords is shown and the old list is kept.
TEST_F(DatabaseSearchTest, CancelledSearchKeepsTheListAndAnEmptyDatabaseRefuses)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "5/1/2024"), DbLine("r2", "b@x.org", "Bob", "5/1/2024")});
    OpenAndSearch(AllRecords());
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain02"))); // no outcome scripted: cancel
    EXPECT_EQ(list.Emails(), (QStringList{"a@x.org", "b@x.org"}));
    EXPECT_EQ(Counter(), "Total records : 2");
    const SearchCriteria& reset = search.shown.last();
    EXPECT_EQ(reset.mode, SearchMode::AllRecords);
    EXPECT_TRUE(reset.avoidDuplicates);
    EXPECT_EQ(reset.startPosition, 1);
    EXPECT_EQ(reset.endPosition, 100);
    EXPECT_TRUE(reset.email.isEmpty() && reset.recordId.isEmpty());

    WriteDatabase({});
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain02")));
    EXPECT_EQ(search.shown.size(), 2); // no dialog for an empty database
    EXPECT_EQ(MessageTexts(), QStringList{DatabaseTexts::NoRecords});
    EXPECT_EQ(list.Emails().size(), 2);
}

// Select all and select none set every check flag and update the list's checks once each;
// actDBmain01 closes the mode, clears the results and returns to the main menu page with the
// control menu.
TEST_F(DatabaseSearchTest, SelectAllChecksEveryRowAndBackLeavesTheMode)
{
    WriteDatabase({DbLine("r1", "a@x.org", "Ann", "5/1/2024"), DbLine("r2", "b@x.org", "Bob", "5/1/2024")});
    OpenAndSearch(AllRecords());
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect01")));
    EXPECT_EQ(mode.State().Checked, (std::vector<char>{1, 1}));
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBselect02")));
    EXPECT_EQ(mode.State().Checked, (std::vector<char>{0, 0}));
    EXPECT_EQ(list.checkUpdates, 2);
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain01")));
    EXPECT_FALSE(mode.IsOpen());
    EXPECT_TRUE(mode.State().ResultList.isEmpty());
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.group, "panMainMenu");
    EXPECT_EQ(view.topMenu, TopMenu::Control);
}

// Only the e-mail field counts: a2 holds the address only as its name, a3's joann is longer, a4
// matches despite blanks and upper case. The last line has too few fields and no line end and is
// never found, though its Id and address match; a5's shifted fields do not make it a1. With
// avoidDuplicates a4 repeats a1's address and is dropped.
TEST(DatabaseSearchRulesTest, EmailAndIdAreFoundInTheBytesAsInTheLines)
{
    // Lines that tempt a search over bytes: the address in a name, twice in one line, inside a
    // longer address, behind a lone CR, an Id inside an address, a malformed line.
    const RecordLines lines(QByteArray("a1\x03\x03" "Ann@X.org\x03" "ann@x.org fan\x03" "5/1/2024\x03\r\n"
                                       "a2\x03\x03" "bob@x.org\x03" "ann@x.org\x03" "5/1/2024\x03\r\n"
                                       "a3\x03\x03" "joann@x.org\x03" "Jo\x03" "5/1/2024\x03\r"
                                       "a4\x03\x03" " ANN@x.ORG \x03" "Ann\x03" "5/1/2024\x03\n"
                                       "a5\x03\x03" "a1\x03@x.org\x03" "Odd\x03" "5/1/2024\x03\r\n"
                                       "a1\x03\x03" "ann@x.org\x03" "no end"));
    const auto ids = [&lines](const char* email, const char* id, bool avoidDuplicates) {
        SearchCriteria c;
        c.mode = SearchMode::Email;
        c.email = QString::fromUtf8(email);
        c.recordId = QString::fromUtf8(id);
        c.avoidDuplicates = avoidDuplicates;
        const RecordLines found = DatabaseSearch::Search(lines, c);
        QStringList result;
        for (qsizetype i = 0; i < found.size(); ++i)
            result.append(RecordLines::BytesToText(found.Pieces(i).id));
        return result;
    };
    EXPECT_EQ(ids("ann@x.org", "", false), (QStringList{"a1", "a4"}));
    EXPECT_EQ(ids("", "a1", false), (QStringList{"a1"}));
    EXPECT_EQ(ids("ann@x.org", "a2", false), (QStringList{"a1", "a2", "a4"}));
    EXPECT_EQ(ids("ann@x.org", "a1", true), (QStringList{"a1"}));
    // a3 is found although its line began after a lone CR.
    EXPECT_EQ(ids("joann@x.org", "a3", false), (QStringList{"a3"}));
    EXPECT_EQ(ids("a", "", false), QStringList{}); // one letter: every line is looked at
    // Ids must match whole, so a piece of an address finds nothing.
    EXPECT_EQ(ids("", "x.org", false), QStringList{});
}

// Refusal checks each mode's rule: until before from, end before start, and a blank e-mail with no
// Id each give their own text; equal bounds, and an Id beside a blank e-mail, pass with an empty
// refusal.
TEST(DatabaseSearchRulesTest, DialogRefusesBadCriteriaInOrder)
{
    const QDateTime noon(QDate(2024, 5, 2), QTime(12, 0));
    SearchCriteria time;
    time.mode = SearchMode::Time;
    time.from = noon;
    time.until = noon.addSecs(-1);
    SearchCriteria positions;
    positions.mode = SearchMode::Quantities;
    positions.startPosition = 5;
    positions.endPosition = 4;
    SearchCriteria blank;
    blank.mode = SearchMode::Email;
    blank.email = QStringLiteral("  ");
    EXPECT_EQ(SearchDialogRules::Refusal(time), DatabaseTexts::BadTimeInterval);
    EXPECT_EQ(SearchDialogRules::Refusal(positions), DatabaseTexts::BadPositions);
    EXPECT_EQ(SearchDialogRules::Refusal(blank), DatabaseTexts::NoEmailOrId);
    time.until = noon;
    positions.endPosition = 5;
    blank.recordId = QStringLiteral("r1");
    for (const SearchCriteria& ok : {time, positions, blank})
        EXPECT_TRUE(SearchDialogRules::Refusal(ok).isEmpty());
}

// StoredDay reads month/day/year with an optional 12- or 24-hour time; 12/30/1899 counts as no
// date, and an impossible day, the ISO form, hour 25 and an empty text are refused.
TEST(DatabaseSearchRulesTest, StoredDaysAreReadOrRefused)
{
    const struct {
        const char* text;
        std::optional<QDate> day;
    } cases[] = {
        {"5/2/2024", QDate(2024, 5, 2)},
        {"12/31/2023 11:59:59 PM", QDate(2023, 12, 31)},
        {"1/1/2024 12:00:00 AM", QDate(2024, 1, 1)},
        {"1/1/2024 23:15:00", QDate(2024, 1, 1)},
        {"12/30/1899", std::nullopt}, // no date
        {"2/30/2024", std::nullopt},
        {"2024-05-02", std::nullopt},
        {"5/2/2024 25:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DatabaseSearch::StoredDay(QByteArrayView(c.text)), c.day);
    }
}

// SameEmail trims blanks and tabs and ignores letter case, non-ASCII letters such as Ö included,
// but needs the whole address: a missing first or last letter fails. EmailKey gives a \x01 byte
// followed by the trimmed, lower-case UTF-8 address.
TEST(DatabaseSearchRulesTest, EmailsCompareTrimmedWithoutLetterCase)
{
    EXPECT_TRUE(DatabaseSearch::SameEmail(QByteArrayView("  Ann@X.org\t"), QStringLiteral("ann@x.ORG")));
    EXPECT_TRUE(DatabaseSearch::SameEmail(QByteArrayView("J\xC3\x96RG@x.org"), QStringLiteral("j\u00f6rg@x.org")));
    EXPECT_FALSE(DatabaseSearch::SameEmail(QByteArrayView("ann@x.org"), QStringLiteral("ann@x.or")));
    EXPECT_FALSE(DatabaseSearch::SameEmail(QByteArrayView("ann@x.org"), QStringLiteral("nn@x.org")));
    EXPECT_EQ(DatabaseSearch::EmailKey(QByteArrayView(" J\xC3\x96RG@X.org ")), QByteArray("\x01j\xC3\xB6rg@x.org"));
    // A Kelvin sign folds to "k", yet a plain address never equals one with other characters.
    EXPECT_FALSE(DatabaseSearch::SameEmail(QByteArrayView("\xE2\x84\xAA" "ate@x.org"), QStringLiteral("kate@x.org")));
    // The keys of the two addresses differ as well.
    EXPECT_NE(DatabaseSearch::EmailKey(QByteArrayView("\xE2\x84\xAA" "ate@x.org")), DatabaseSearch::EmailKey("kate@x.org"));
}

} // namespace
} // namespace velmora::test
