// Mail units and records: conversions, the acceptance rule, message-id lookup, progress figures.
#include "mail/message/MailAcceptance.h"
#include "mail/message/MailConversions.h"
#include "mail/progress/ProgressFigures.h"
#include "mailsupport/QtPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// This helper builds an owned unit with only an id and a body. Every test that puts units into a
// TMailUnitList uses it, because the list holds unique pointers.
std::unique_ptr<TMailUnit> unit(const QString& id, const QString& body)
{
    auto u = std::make_unique<TMailUnit>();
    u->MessageId = id;
    u->Body = body;
    return u;
}

// A default unit has empty texts and an invalid date, which later code can use to tell that no
// date was set.
TEST(TMailUnit, NewUnitIsEmptyWithZeroDate)
{
    const TMailUnit u;
    EXPECT_TRUE(u.Source.isEmpty() && u.MessageId.isEmpty() && u.Body.isEmpty() && u.ContentType.isEmpty());
    // An invalid date is expected, not the epoch, so a missing date is not mistaken for a real
    // one.
    EXPECT_FALSE(u.Date.isValid());
}

// The lookup compares whole ids exactly: letter case counts, and no part of an id matches.
TEST(HasMessageId, ComparesWholeIdsWithLetterCase)
{
    TMailUnitList list;
    EXPECT_FALSE(HasMessageId(list, QStringLiteral("<a@x>")));
    list.push_back(unit(QStringLiteral("<a@x>"), {}));
    list.push_back(unit(QStringLiteral("<B@x>"), {}));
    EXPECT_TRUE(HasMessageId(list, QStringLiteral("<a@x>")));
    EXPECT_TRUE(HasMessageId(list, QStringLiteral("<B@x>")));
    // Only the case of one letter differs from a stored id, and the lookup still fails, so no case
    // folding is done.
    EXPECT_FALSE(HasMessageId(list, QStringLiteral("<A@x>")));
    EXPECT_FALSE(HasMessageId(list, QStringLiteral("<b@x>")));
    // An id missing its closing bracket does not match, so ids are not trimmed or completed.
    EXPECT_FALSE(HasMessageId(list, QStringLiteral("<a@x")));
}

// One row of the acceptance rule. id and body describe the incoming unit, and accepted is whether
// it should be added.
struct AcceptCase {
    const char* name;
    QString id;
    QString body;
    bool accepted;
};

// This parameterised fixture has no setup of its own; each row builds its own list.
class AcceptTable : public ::testing::TestWithParam<AcceptCase> {};

// A unit is accepted only when its id is not empty, its body holds the profile marker PROF1 with
// matching case, and no unit with the same id and body is already listed. A unit with the same id
// but a different body is accepted.
TEST_P(AcceptTable, KeepsOnlyNewMarkedMessages)
{
    const AcceptCase& c = GetParam();
    TMailUnitList list;
    // The list starts with one seen unit so that the duplicate rows have something to collide
    // with.
    list.push_back(unit(QStringLiteral("<seen@x>"), QStringLiteral("pid=PROF1")));
    // The known set is built from the list before the call, and AcceptReceivedUnit must update the
    // list and the set together.
    QSet<QString> ids = KnownMessageIds(list);
    // The incoming unit is moved into the call, so a refused unit is dropped and the list keeps
    // only what was accepted.
    EXPECT_EQ(AcceptReceivedUnit(list, ids, unit(c.id, c.body), QStringLiteral("PROF1")), c.accepted);
    // The list grows by exactly one on acceptance and stays at one on refusal. ASSERT stops the
    // test before list.back() is read on a wrong size.
    ASSERT_EQ(list.size(), c.accepted ? 2u : 1u);
    EXPECT_EQ(ids.size(), c.accepted ? 2 : 1);
    if (c.accepted) {
        EXPECT_EQ(list.back()->MessageId, c.id);
        EXPECT_EQ(list.back()->Body, c.body);
    }
    // A second unit with the same id and body is refused once the first was taken.
    EXPECT_FALSE(c.accepted && AcceptReceivedUnit(list, ids, unit(c.id, c.body), QStringLiteral("PROF1")));
}

// Row names become the test names, so a failure names the case, for example marker_other_case,
// where lower-case prof1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rule, AcceptTable,
    ::testing::Values(AcceptCase{"marker_in_tagged_section", "<n@x>", "<!--id-->PROF1<!--/id-->", true},
                      AcceptCase{"marker_anywhere_in_text", "<n@x>", "see xxPROF1yy", true},
                      AcceptCase{"marker_other_case", "<n@x>", "prof1", false},
                      AcceptCase{"no_marker", "<n@x>", "nothing here", false},
                      AcceptCase{"empty_id", "", "PROF1", false},
                      AcceptCase{"same_message_already_in_list", "<seen@x>", "pid=PROF1", false},
                      AcceptCase{"other_form_under_an_id_in_list", "<seen@x>", "PROF1", true},
                      AcceptCase{"id_differs_in_case_only", "<SEEN@x>", "PROF1", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field of the unit is filled, so the test shows which ones reach the submission and which
// are left behind.
TEST(MailUnitToSubmission, FillsTheSubmissionFromTheUnit)
{
    TMailUnit u;
    u.Source = QStringLiteral("pop.example.org");
    u.MessageId = QStringLiteral("<m1@x>");
    u.FromAddress = QStringLiteral("ann@example.org");
    u.FromName = QStringLiteral("Ann");
    u.RecipientAddress = QStringLiteral("form@site.example");
    u.RecipientName = QStringLiteral("Form");
    u.Subject = QStringLiteral("Order");
    u.Date = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    u.Body = QStringLiteral("body\r\ntext");
    u.AttachmentPath = QStringLiteral("/a");
    u.HtmlPagePath = QStringLiteral("/b");
    u.ContentType = QStringLiteral("text/html");
    u.ServerSenderEmail = QStringLiteral("s@x");

    // Source, AttachmentPath, HtmlPagePath, ContentType and ServerSenderEmail have no counterpart
    // here. The test therefore expects them to be left out.
    RMailUnitIn expected;
    expected.Id = u.MessageId;
    expected.Email = u.FromAddress;
    expected.Name = u.FromName;
    // The unit's recipient becomes the submission's sender, because the message was sent to the
    // form address and the submission records that address as its sender.
    expected.SenderAddress = u.RecipientAddress;
    expected.SenderName = u.RecipientName;
    expected.Subject = u.Subject;
    expected.Date = u.Date;
    // A new submission is always marked as not replied, whatever the unit holds.
    expected.Replied = QStringLiteral("no");
    expected.Body = u.Body;
    // This comparison needs operator== on RMailUnitIn, so a field added there must be set here as
    // well.
    EXPECT_EQ(MailUnitToSubmission(u), expected);
}

// One row of reply conversion: the record's format and attachment, whether the page file exists,
// and the content type and body expected.
struct ReplyCase {
    const char* name;
    QString format;
    QString attachment;
    bool pageExists;
    QString contentType;
    // The body is compared exactly unless it holds one of those two keywords.
    QString body; // "TEXT" stands for the record's Text, "PAGE" for the page read with CR LF
};

class ReplyTable : public ::testing::TestWithParam<ReplyCase> {};

// Only the exact lower-case format text selects text. Any other value, including Text and an empty
// format, is treated as html. An attachment turns text/plain into multipart/alternative and
// text/html into multipart/mixed.
TEST_P(ReplyTable, ChoosesContentTypeAndBody)
{
    const ReplyCase& c = GetParam();
    // A fresh temporary folder per row keeps the page of one row from being seen by another.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("reply.htm"));
    if (c.pageExists) {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has bare LF line ends and no final break, so the test checks both the
        // conversion to CR LF and the added final CR LF.
        file.write("<html>\n<p>Thanks</p>\n</html>"); // no final line break
    }
    RMailUnitOut rec;
    rec.Id = QStringLiteral("r1");
    rec.SubmissionId = QStringLiteral("<sub@x>");
    rec.ProfileId = QStringLiteral("P1");
    rec.SenderEmail = QStringLiteral("me@site.example");
    rec.SenderName = QStringLiteral("Me");
    rec.RecipientEmail = QStringLiteral("you@example.org, two@example.org");
    rec.RecipientName = QStringLiteral("You");
    rec.Subject = QStringLiteral("Re: order");
    rec.Text = QStringLiteral("plain reply");
    rec.TemplateId = QStringLiteral("t1");
    rec.Attachment = c.attachment;
    rec.HtmlPage = page;
    rec.Format = c.format;
    rec.ServerSenderEmail = QStringLiteral("srv@site.example");

    // A null result would end the test here, before any member is read.
    const std::unique_ptr<TMailUnit> u = MailUnitFromReply(rec);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->ContentType, c.contentType);
    // This is the file above once it is read: each LF becomes CR LF, and one CR LF is added at the
    // end.
    const QString pageText = QStringLiteral("<html>\r\n<p>Thanks</p>\r\n</html>\r\n");
    // When the page is missing, the expected body is empty, yet the content type still follows the
    // format, as the html_page_missing row shows.
    EXPECT_EQ(u->Body, c.body == QLatin1String("TEXT") ? rec.Text : c.body == QLatin1String("PAGE") ? pageText : c.body);
    EXPECT_EQ(u->MessageId, rec.SubmissionId);
    EXPECT_EQ(u->FromAddress, rec.SenderEmail);
    EXPECT_EQ(u->FromName, rec.SenderName);
    EXPECT_EQ(u->RecipientAddress, rec.RecipientEmail);
    EXPECT_EQ(u->RecipientName, rec.RecipientName);
    EXPECT_EQ(u->Subject, rec.Subject);
    EXPECT_EQ(u->AttachmentPath, rec.Attachment);
    EXPECT_EQ(u->HtmlPagePath, rec.HtmlPage);
    EXPECT_EQ(u->ServerSenderEmail, rec.ServerSenderEmail);
    // A reply unit has no source and no date, since these are filled only for received mail.
    EXPECT_TRUE(u->Source.isEmpty());
    EXPECT_FALSE(u->Date.isValid());
}

// The two attachment rows use a path that is never opened, so the content type depends only on
// whether the path is empty.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReplyTable,
    ::testing::Values(ReplyCase{"text_alone", "text", "", true, "text/plain", "TEXT"},
                      ReplyCase{"text_with_attachment", "text", "/tmp/a.pdf", true, "multipart/alternative", "TEXT"},
                      ReplyCase{"html_alone", "html", "", true, "text/html", "PAGE"},
                      ReplyCase{"html_with_attachment", "html", "/tmp/a.pdf", true, "multipart/mixed", "PAGE"},
                      ReplyCase{"capital_Text_counts_as_html", "Text", "", true, "text/html", "PAGE"},
                      ReplyCase{"empty_format_counts_as_html", "", "", true, "text/html", "PAGE"},
                      ReplyCase{"html_page_missing", "html", "", false, "text/html", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One row: the name the file has on disk, the name stored in the record, and whether the page
// should be found.
struct PageCase {
    const char* name;
    QString fileOnDisk;
    QString storedName;
    bool found;
};

class HtmlPageTable : public ::testing::TestWithParam<PageCase> {};

// The stored path is tried as given and then in lower case. A file found neither way gives an
// empty string.
TEST_P(HtmlPageTable, FindsThePageAsStoredOrInLowerCase)
{
    const PageCase& c = GetParam();
    // A folder whose whole path is lower case, so lower-casing the stored path can find the file.
    QDir folder(QDir::tempPath() + QStringLiteral("/velmora-page-") + QString::number(QCoreApplication::applicationPid()));
    // The folder name uses the process id so parallel runs do not share files. Its whole path must
    // already be lower case, or the lower-cased try would miss on the folder part.
    ASSERT_TRUE(folder.path() == folder.path().toLower() && folder.mkpath(QStringLiteral(".")));
    // The guard removes the folder even when a later ASSERT returns early.
    const auto cleanup = qScopeGuard([&folder] { folder.removeRecursively(); });
    QFile file(folder.filePath(c.fileOnDisk));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a\r\nb");
    file.close();
    // An empty stored name passes an empty path, not the folder path, so the empty_path row tests
    // the empty case itself.
    const QString stored = c.storedName.isEmpty() ? QString() : folder.filePath(c.storedName);
    // The read text ends with a CR LF although the file does not, just as reply pages do.
    EXPECT_EQ(HtmlPageText(stored), c.found ? QStringLiteral("a\r\nb\r\n") : QString());
}

// In neither_matches the file is Page.htm but the stored name is PAGE.HTM, and its lower-case form
// page.htm is a different name on a file system that tells case apart.
INSTANTIATE_TEST_SUITE_P(Paths, HtmlPageTable,
                         ::testing::Values(PageCase{"stored_upper_file_lower", "page.htm", "PAGE.HTM", true},
                                           PageCase{"stored_as_on_disk", "Page.htm", "Page.htm", true},
                                           PageCase{"neither_matches", "Page.htm", "PAGE.HTM", false},
                                           PageCase{"empty_path", "page.htm", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// part and whole are counts, and expected is the percentage as a whole number.
struct PercentCase {
    qint64 part, whole;
    int expected;
};

class PercentTable : public ::testing::TestWithParam<PercentCase> {};

// An exact half rounds to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and
// gives 38, 1 of 200 is 0.5 and gives 0, and 3 of 200 is 1.5 and gives 2.
TEST_P(PercentTable, RoundsHalvesToEven)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(PercentHalfEven(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
}

// The last row shows that a whole of zero gives 0, not a division by zero.
INSTANTIATE_TEST_SUITE_P(Figures, PercentTable,
                         ::testing::Values(PercentCase{0, 3, 0}, PercentCase{1, 3, 33}, PercentCase{2, 3, 67},
                                           PercentCase{3, 3, 100}, PercentCase{1, 8, 12}, PercentCase{3, 8, 38},
                                           PercentCase{5, 8, 62}, PercentCase{7, 8, 88}, PercentCase{1, 200, 0},
                                           PercentCase{3, 200, 2}, PercentCase{5, 0, 0}));

} // namespace
} // namespace velmora
