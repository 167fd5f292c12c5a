// Composing outgoing messages: address lists are read strictly, nothing from a unit can add a
// header or a recipient, and files that cannot be read stop the message.
#include "mail/message/MailAddressList.h"
#include "mail/message/MimeWriter.h"
#include "mail/message/StoredFiles.h"
#include "mailsupport/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One row of the address-list test: the input text, whether Parse must accept it, and the bare
// addresses it must yield, in order.
struct AddressCase {
    const char* text;
    bool ok;
    QStringList addresses;
};

class AddressListParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressListParse, AcceptsOnlyPlainAddresses)
{
    QList<MailAddress> list;
    QString reason;
    // Parse fills both list and reason. The checks below require reason to be empty exactly when
    // Parse succeeds.
    const bool ok = MailAddressList::Parse(QString::fromUtf8(GetParam().text), list, reason);
    ASSERT_EQ(ok, GetParam().ok) << reason.toStdString();
    QStringList addresses;
    for (const MailAddress& a : list)
        addresses << a.address;
    EXPECT_EQ(addresses, GetParam().addresses);
    // This ties the two outputs together: a refusal must carry a reason, and a success must leave
    // reason empty.
    EXPECT_EQ(reason.isEmpty(), ok);
}

// Empty entries between commas are skipped, but a text with no address left fails. Any CR or LF
// refuses the whole text, so nothing after it can become a header or an SMTP command. A semicolon,
// a non-ASCII local part, a doubled "@" or dot, a leading dot and an unclosed angle bracket are
// refused too. Every refused row expects an empty list.
INSTANTIATE_TEST_SUITE_P(Texts, AddressListParse, ::testing::Values(
    AddressCase{"a@b.test", true, {"a@b.test"}},
    AddressCase{" a@b.test , c.d+e@f-g.test ", true, {"a@b.test", "c.d+e@f-g.test"}},
    AddressCase{"\"Doe, John\" <j@d.test>, <k@d.test>", true, {"j@d.test", "k@d.test"}},
    AddressCase{"a@b.test,,  ,", true, {"a@b.test"}},
    AddressCase{"a@[127.0.0.1]", true, {"a@[127.0.0.1]"}},
    AddressCase{"a@b.test\r\nBcc: evil@x.test", false, {}},
    AddressCase{"a@b.test\nevil@x.test", false, {}},
    AddressCase{"a@b.test\rRCPT TO:<evil@x.test>", false, {}},
    AddressCase{"a@b.test; c@d.test", false, {}},
    AddressCase{"not an address", false, {}},
    AddressCase{"a@@b.test", false, {}},
    AddressCase{"a@b..test", false, {}},
    AddressCase{".a@b.test", false, {}},
    AddressCase{"jos\xc3\xa9@b.test", false, {}},
    AddressCase{"Ann <a@b.test", false, {}},
    AddressCase{"", false, {}},
    AddressCase{" , ", false, {}}));

// A minimal valid plain-text unit; each parameterized case below changes just one field of it, or
// the mail agent.
TMailUnit PlainUnit()
{
    TMailUnit u;
    u.FromAddress = QStringLiteral("a@x.test");
    u.FromName = QStringLiteral("Ann");
    u.RecipientAddress = QStringLiteral("b@y.test");
    u.Subject = QStringLiteral("Hello");
    u.Body = QStringLiteral("Body\r\n");
    u.ContentType = QStringLiteral("text/plain");
    return u;
}

// The header block of a message, folded lines joined, as (lower-case name) list.
QStringList HeaderNames(const QByteArray& wire)
{
    // The header block is everything before the first empty line.
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n"));
    QStringList names;
    // Splitting on LF leaves a CR at each line end, which does no harm because only the text
    // before the colon is kept.
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith(' ') || line.startsWith('\t'))
            continue; // continuation of the previous header
        // Names are lower-cased so the comparison ignores how the writer capitalises them.
        names << QString::fromLatin1(line.left(line.indexOf(':'))).toLower();
    }
    return names;
}

// One row of the unsafe-input test: the change applied to the standard unit and mail agent, and
// the error kind Compose must report.
struct UnitCase {
    const char* name;
    // A plain function pointer, so the capture-less lambdas in the table convert to it.
    void (*change)(TMailUnit&, QString& mailAgent);
    MailErrorKind expected;
};

const QString kEvil = QStringLiteral("evil@x.test");

class ComposeUnsafeInput : public ::testing::TestWithParam<UnitCase> {};

// For a refused unit only a non-empty reason is required. For an accepted one, the envelope and
// header set must equal those of the unchanged unit, which shows that the injected text stayed
// inside its own header.
TEST_P(ComposeUnsafeInput, NeverAddsAHeaderOrRecipient)
{
    TMailUnit unit = PlainUnit();
    QString agent = QStringLiteral("Velmora");
    GetParam().change(unit, agent);
    ComposedMail mail;
    const MailResult result = MimeWriter::Compose(unit, agent, QDateTime::currentDateTime(), mail);
    ASSERT_EQ(result.kind, GetParam().expected) << result.text.toStdString();
    if (!result.ok()) {
        EXPECT_FALSE(result.text.isEmpty());
        return;
    }
    EXPECT_EQ(mail.recipients, QStringList{QStringLiteral("b@y.test")});
    EXPECT_EQ(mail.sender, QStringLiteral("a@x.test"));
    QStringList names = HeaderNames(mail.wire);
    names.sort();
    // Sorting makes the check independent of header order. An injected Bcc or To, or any
    // duplicate, would change this list of eight names.
    EXPECT_EQ(names, (QStringList{"content-type", "date", "from", "message-id", "mime-version", "subject", "to", "x-mailer"}));
    // This searches the whole wire, body included, so a Bcc line that got past the header block is
    // caught too.
    EXPECT_FALSE(mail.wire.contains("\r\nBcc:")) << mail.wire.toStdString();
}

// Address fields refuse line breaks, extra addresses and empty values. The free-text fields
// (subject, sender name and mail agent) are accepted, so their line breaks, U+2028 included, must
// be neutralised. A page or attachment that cannot be read refuses the message.
INSTANTIATE_TEST_SUITE_P(Units, ComposeUnsafeInput, ::testing::Values(
    UnitCase{"RecipientWithHeader", [](TMailUnit& u, QString&) { u.RecipientAddress += "\r\nBcc: " + kEvil; }, MailErrorKind::RefusedInput},
    UnitCase{"RecipientWithLineFeed", [](TMailUnit& u, QString&) { u.RecipientAddress += "\n" + kEvil; }, MailErrorKind::RefusedInput},
    UnitCase{"RecipientNotAnAddress", [](TMailUnit& u, QString&) { u.RecipientAddress += ", evil"; }, MailErrorKind::RefusedInput},
    UnitCase{"RecipientEmpty", [](TMailUnit& u, QString&) { u.RecipientAddress.clear(); }, MailErrorKind::RefusedInput},
    UnitCase{"SenderWithHeader", [](TMailUnit& u, QString&) { u.FromAddress += "\r\nBcc: " + kEvil; }, MailErrorKind::RefusedInput},
    UnitCase{"SenderWithSecondAddress", [](TMailUnit& u, QString&) { u.FromAddress += ", " + kEvil; }, MailErrorKind::RefusedInput},
    UnitCase{"SubjectWithHeader", [](TMailUnit& u, QString&) { u.Subject += "\r\nBcc: " + kEvil; }, MailErrorKind::None},
    UnitCase{"SubjectWithBareLineFeed", [](TMailUnit& u, QString&) { u.Subject += "\nTo: " + kEvil; }, MailErrorKind::None},
    UnitCase{"SubjectWithLineSeparator", [](TMailUnit& u, QString&) { u.Subject += QChar(0x2028) + QStringLiteral("Bcc: ") + kEvil; }, MailErrorKind::None},
    UnitCase{"SenderNameWithHeader", [](TMailUnit& u, QString&) { u.FromName += "\r\nBcc: " + kEvil; }, MailErrorKind::None},
    UnitCase{"MailAgentWithHeader", [](TMailUnit&, QString& agent) { agent += "\r\nBcc: " + kEvil; }, MailErrorKind::None},
    UnitCase{"MissingPage", [](TMailUnit& u, QString&) { u.ContentType = "text/html"; u.HtmlPagePath = "/nonexistent/page.htm"; }, MailErrorKind::RefusedInput},
    UnitCase{"MissingAttachment", [](TMailUnit& u, QString&) { u.ContentType = "multipart/mixed"; u.AttachmentPath = "/nonexistent/a.bin"; }, MailErrorKind::RefusedInput}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadStoredPage, EndsEveryLineWithCrLfAndFindsLowerCasePath)
{
    // Stored paths are lower case; the folder must be too for the lower-cased lookup to find it.
    QTemporaryDir holder;
    ASSERT_TRUE(holder.isValid());
    // The holder only supplies a unique name. The real folder is created beside it in the temp
    // path, and the scope guard removes it, since the holder deletes only its own directory.
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-page-") + QFileInfo(holder.path()).fileName().toLower();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The guard also runs when an ASSERT below returns early.
    const auto cleanup = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    const QDir dir(folder);
    QFile file(dir.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bare LF between the lines, no line end after the last one, and UTF-8 bytes in the second
    // line.
    file.write("<p>one</p>\n<p>zwei \xc3\xbc</p>");
    file.close();

    QString text;
    // Leading blanks are trimmed, and the upper-case name is resolved to the lower-case stored
    // file. Both lines come out ending in CR LF, and the bytes are read as UTF-8.
    ASSERT_TRUE(ReadStoredPage(QStringLiteral("  ") + dir.filePath(QStringLiteral("PAGE.HTM")), text));
    EXPECT_EQ(text, QStringLiteral("<p>one</p>\r\n<p>zwei \u00fc</p>\r\n"));
    // A missing file and an empty path both fail.
    EXPECT_FALSE(ReadStoredPage(dir.filePath(QStringLiteral("other.htm")), text));
    EXPECT_FALSE(ReadStoredPage(QString(), text));
    // A folder in the page's place is no page, in either spelling.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.htm")));
    EXPECT_FALSE(ReadStoredPage(dir.filePath(QStringLiteral("FOLDER.HTM")), text));
    EXPECT_EQ(ResolveStoredPath(dir.filePath(QStringLiteral("folder.htm"))), QString());
    // ResolveStoredPath trims blanks on both sides and returns the path of the existing lower-case
    // file.
    EXPECT_EQ(ResolveStoredPath(QStringLiteral(" ") + dir.filePath(QStringLiteral("PAGE.htm")) + QStringLiteral("\t")),
              dir.filePath(QStringLiteral("page.htm")));
}

// The content types of a message's header and parts, in the order they are written.
QStringList ContentTypes(const QByteArray& wire)
{
    // This captures each Content-Type value up to its first parameter, for the top header and for
    // every part header. MultilineOption lets ^ match at each line start. The expression is
    // static, so it is compiled once.
    static const QRegularExpression header(QStringLiteral("^Content-Type: ([^;\\r\\n]+)"),
                                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QStringList types;
    for (auto it = header.globalMatch(QString::fromLatin1(wire)); it.hasNext();)
        types << it.next().captured(1).toLower();
    return types;
}

// One row of the HTML test: the unit's content type, whether a file is attached, and the expected
// Content-Type values in wire order.
struct HtmlCase {
    const char* name;
    const char* contentType;
    bool attachment;
    QStringList types;
};

class ComposeHtmlPage : public ::testing::TestWithParam<HtmlCase> {};

// An HTML page never goes out alone: its readable text goes first in multipart/alternative and
// the page last, inside multipart/mixed when a file is attached.
TEST_P(ComposeHtmlPage, CarriesTheTextBesideThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    const QString file = dir.filePath(QStringLiteral("a.bin"));
    for (const auto& [path, bytes] : {std::pair{page, QByteArray("<p>Hello <b>there</b> &amp; welcome</p>")},
                                      std::pair{file, QByteArray("AB")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TMailUnit unit = PlainUnit();
    unit.ContentType = QString::fromLatin1(GetParam().contentType);
    unit.HtmlPagePath = page;
    // Body holds the page's own markup, as a stored unit would, while HtmlPagePath names the page
    // file.
    ASSERT_TRUE(ReadStoredPage(page, unit.Body));
    if (GetParam().attachment)
        unit.AttachmentPath = file;
    ComposedMail mail;
    ASSERT_TRUE(MimeWriter::Compose(unit, QStringLiteral("Velmora"), QDateTime::currentDateTime(), mail).ok());

    EXPECT_EQ(ContentTypes(mail.wire), GetParam().types) << mail.wire.toStdString();
    // The plain part must be the converted page, with tags gone and &amp; decoded. EXPECT_GT
    // against 0 also rules out -1 for not found.
    const qsizetype text = mail.wire.indexOf("\r\nHello there & welcome\r\n");
    const qsizetype html = mail.wire.indexOf("\r\n<p>Hello <b>there</b> &amp; welcome</p>\r\n");
    EXPECT_GT(text, 0) << mail.wire.toStdString();
    // This puts the text before the HTML; it also implies the HTML was found.
    EXPECT_GT(html, text);
    EXPECT_TRUE(mail.wire.contains("This is a multi-part message in MIME format"));
}

INSTANTIATE_TEST_SUITE_P(Units, ComposeHtmlPage, ::testing::Values(
    HtmlCase{"PageAlone", "text/html", false, {"multipart/alternative", "text/plain", "text/html"}},
    HtmlCase{"PageWithAttachment", "multipart/mixed", true,
             {"multipart/mixed", "multipart/alternative", "text/plain", "text/html", "application/octet-stream"}}),
    [](const auto& info) { return std::string(info.param.name); });

// RFC 5322 section 3.6.4: every message gets its own Message-ID, in the sender's domain.
TEST(Compose, EveryMessageGetsAMessageIdInTheSendersDomain)
{
    // The sender has a mixed-case domain, and the test expects that spelling to be kept after the
    // "@" of each id.
    TMailUnit unit = PlainUnit();
    unit.FromAddress = QStringLiteral("Forms@Shop.Example.org");
    QSet<QByteArray> ids;
    for (int i = 0; i < 3; ++i) {
        ComposedMail mail;
        ASSERT_TRUE(MimeWriter::Compose(unit, QStringLiteral("Velmora"), QDateTime::currentDateTime(), mail).ok());
        // The head keeps the CR LF of its last header, so the search for the line end below also
        // finds the end of Message-Id when it is the last header.
        const QByteArray head = mail.wire.left(mail.wire.indexOf("\r\n\r\n") + 2);
        const qsizetype at = head.indexOf("\r\nMessage-Id: <");
        ASSERT_GE(at, 0) << head.toStdString();
        // 14 is the length of "\r\nMessage-Id: " (2 + 12), so the id starts at its '<'. The
        // line-end search starts at at + 2 to skip the leading CR LF.
        const QByteArray id = head.mid(at + 14, head.indexOf("\r\n", at + 2) - at - 14);
        EXPECT_TRUE(id.startsWith('<') && id.endsWith("@Shop.Example.org>")) << id.toStdString();
        EXPECT_EQ(id.count('@'), 1) << id.toStdString();
        ids.insert(id);
    }
    // Three composes of the same unit must give three distinct ids.
    EXPECT_EQ(ids.size(), 3);
}

TEST(Compose, NonAsciiTextIsDeclaredUtf8AndNotSevenBit)
{
    TMailUnit unit = PlainUnit();
    unit.Body = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln\r\n");
    unit.Subject = QStringLiteral("Gr\u00fc\u00dfe");
    ComposedMail mail;
    ASSERT_TRUE(MimeWriter::Compose(unit, QStringLiteral("Velmora"), QDateTime::currentDateTime(), mail).ok());
    // The search runs on a lower-cased copy, so these checks ignore how the writer capitalises
    // names and charset values.
    const QByteArray lower = mail.wire.toLower();
    EXPECT_TRUE(lower.contains("charset=utf-8")) << mail.wire.toStdString();
    EXPECT_FALSE(lower.contains("content-transfer-encoding: 7bit")) << mail.wire.toStdString();
    EXPECT_TRUE(lower.contains("subject: =?utf-8?")) << mail.wire.toStdString();
    // Every byte stays below 0x80: non-ASCII text must be carried by a transfer encoding, never
    // sent raw.
    for (const char c : mail.wire)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

} // namespace
