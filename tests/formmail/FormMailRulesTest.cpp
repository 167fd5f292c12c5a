// The handler's answer to each kind of request, and what it mails: a table of hostile and
// ordinary requests through HandleRequest with a recording sender.
#include "FormMailFixture.h"
#include "foundation/QtPrinters.h"
#include "formmail/FormMailBody.h"
#include "foundation/BodyFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace velmora::formmail::test {
namespace {

// Name=value pairs are percent-encoded and joined with '&' in the given order, so a repeated name
// stays a separate pair.
QByteArray Encode(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Every request starts with tbID, email and name. Extras are appended after them, so an extra with
// the same name adds a second pair rather than replacing the first.
QByteArray Form(const QList<std::pair<QString, QString>>& extra)
{
    QList<std::pair<QString, QString>> fields{{QStringLiteral("tbID"), kFormId},
                                              {QStringLiteral("email"), QStringLiteral("ann@example.net")},
                                              {QStringLiteral("name"), QStringLiteral("Ann")}};
    fields.append(extra);
    return Encode(fields);
}

QByteArray Multipart(const QByteArray& partHeaders, const QByteArray& value)
{
    // The result is a well-formed multipart body with boundary XyZ: the tbID part, then one part
    // with the given headers and value, then the closing delimiter "--XyZ--".
    return "--XyZ\r\nContent-Disposition: form-data; name=\"tbID\"\r\n\r\n" + kFormId.toUtf8()
        + "\r\n--XyZ\r\n" + partHeaders + "\r\n\r\n" + value + "\r\n--XyZ--\r\n";
}

// One row of the request table: the method, body and content type to send, the status expected,
// and how many mails the recording sender must end up with.
struct Case {
    const char* what;
    QByteArray body;
    QByteArray type;
    QByteArray method;
    int status;
    int mails;
};

TEST(FormMailRequests, EachKindOfRequestGetsItsStatusAndMailsOnlyWhatItShould)
{
    const QByteArray urlencoded = "application/x-www-form-urlencoded";
    const QByteArray multipart = "multipart/form-data; boundary=XyZ";
    // After the first two rows, each row breaks one rule: a wrong method, a content type that is
    // not accepted, an uploaded file, a body over the size limit, an unknown or missing tbID, a
    // bad or cut percent escape, invalid or overlong UTF-8, a raw 0xff byte, a NUL, a field name
    // with '>', or a multipart body without its closing boundary. The honeypot row answers 200 yet
    // mails nothing.
    const QList<Case> cases{
        {"a plain form", Form({}), urlencoded, "POST", 200, 1},
        {"the same as multipart", Multipart("Content-Disposition: form-data; name=\"name\"", "Ann"), multipart, "POST", 200, 1},
        {"GET", {}, urlencoded, "GET", 405, 0},
        {"PUT", Form({}), urlencoded, "PUT", 405, 0},
        {"text/plain", Form({}), "text/plain", "POST", 415, 0},
        {"JSON", "{}", "application/json", "POST", 415, 0},
        {"a file", Multipart("Content-Disposition: form-data; name=\"cv\"; filename=\"a.pdf\"", "%PDF"), multipart, "POST", 415, 0},
        {"larger than the limit", Form({{QStringLiteral("x"), QString(5000, QLatin1Char('a'))}}), urlencoded, "POST", 413, 0},
        {"an unknown tbID", "tbID=nope&name=Ann", urlencoded, "POST", 400, 0},
        {"no tbID", "name=Ann", urlencoded, "POST", 400, 0},
        {"a bad escape", Form({}) + "&x=%zz", urlencoded, "POST", 400, 0},
        {"a cut escape", Form({}) + "&x=%4", urlencoded, "POST", 400, 0},
        {"invalid UTF-8", Form({}) + "&x=%C3%28", urlencoded, "POST", 400, 0},
        {"overlong UTF-8", Form({}) + "&x=%C0%AF", urlencoded, "POST", 400, 0},
        {"a raw invalid byte", Form({}) + "&x=\xff", urlencoded, "POST", 400, 0},
        {"a NUL", Form({}) + "&x=a%00b", urlencoded, "POST", 400, 0},
        {"a field name closing a tag", Form({{QStringLiteral("a>b"), QStringLiteral("v")}}), urlencoded, "POST", 400, 0},
        {"a multipart without its end", "--XyZ\r\nContent-Disposition: form-data; name=\"tbID\"\r\n\r\nVm7kQx2p", multipart, "POST", 400, 0},
        {"the honeypot filled", Form({{QStringLiteral("website"), QStringLiteral("http://spam.example")}}), urlencoded, "POST", 200, 0},
    };
    for (const Case& c : cases) {
        // A fresh fixture per row keeps sent mail and the hourly count from carrying over between
        // rows.
        HandlerFixture f;
        const QByteArray response = f.post(c.body, c.type, c.method);
        EXPECT_EQ(StatusOf(response), c.status) << c.what << "\n" << response.constData();
        EXPECT_EQ(f.sent.size(), c.mails) << c.what;
        // For a wrong method or an oversized body, the answer must come before the body is read,
        // which the fixture shows by leaving asked at -1.
        if (c.status == 405 || c.status == 413)
            EXPECT_EQ(f.asked, -1) << c.what << ": nothing is read";
    }
}

TEST(FormMailRequests, TheHoneypotAnswersExactlyAsASuccess)
{
    HandlerFixture f;
    const QByteArray ok = f.post(Form({{QStringLiteral("redirect"), QStringLiteral("https://example.org/")}}));
    // Both requests share one fixture. The trap adds only the website field, yet its response must
    // equal the real one byte for byte, redirect included, and only the real request sends mail.
    const QByteArray trap = f.post(Form({{QStringLiteral("redirect"), QStringLiteral("https://example.org/")},
                                         {QStringLiteral("website"), QStringLiteral("x")}}));
    EXPECT_EQ(StatusOf(ok), 303);
    EXPECT_EQ(trap, ok);
    EXPECT_EQ(f.sent.size(), 1);
}

TEST(FormMailRequests, TheRecipientComesFromTheConfigurationOnly)
{
    HandlerFixture f;
    // The posted recipient and to fields are ignored: the mail goes to the two configured
    // addresses from the configured sender.
    ASSERT_EQ(StatusOf(f.post(Form({{QStringLiteral("recipient"), QStringLiteral("victim@example.com")},
                                     {QStringLiteral("to"), QStringLiteral("victim@example.com")}}))), 200);
    ASSERT_EQ(f.sent.size(), 1);
    EXPECT_EQ(f.sent[0].recipients, (QStringList{QStringLiteral("owner@example.org"), QStringLiteral("second@example.org")}));
    EXPECT_EQ(f.sent[0].sender, QStringLiteral("forms@example.org"));
    // Only the header block, up to the first blank line, is searched, because the body keeps
    // posted values as sections.
    EXPECT_FALSE(f.sent[0].wire.left(f.sent[0].wire.indexOf("\r\n\r\n")).contains("victim"));
}

TEST(FormMailRequests, NoLineBreakOfAVisitorReachesAHeader)
{
    // The value mixes CR LF, a bare LF and a bare CR, and each of them could start a new header
    // line.
    const QString evil = QStringLiteral("x\r\nBcc: victim@example.com\r\nX-Evil: 1\nY-Evil: 2\rZ-Evil: 3");
    HandlerFixture f;
    QList<std::pair<QString, QString>> fields{{QStringLiteral("tbID"), kFormId}};
    // Every field whose value might reach a header gets the same text, redirect and recipient
    // included.
    for (const char* name : {"email", "name", "subject", "redirect", "recipient", "comment", "body"})
        fields.append({QLatin1String(name), evil});
    ASSERT_EQ(StatusOf(f.post(Encode(fields))), 200);
    ASSERT_EQ(f.sent.size(), 1);
    // Any header outside this list, such as Bcc, X-Evil or Reply-To, fails the test. No Reply-To
    // is expected because this email value is not a valid address.
    const QStringList allowed{"content-transfer-encoding", "content-type", "date", "from", "message-id", "mime-version",
                              "subject", "to"};
    QStringList names;
    for (const QByteArray& line : HeaderLines(f.sent[0].wire)) {
        const QString name = QString::fromLatin1(line.left(line.indexOf(':'))).toLower();
        EXPECT_TRUE(allowed.contains(name)) << line.constData();
        EXPECT_FALSE(names.contains(name)) << "twice: " << line.constData();
        names.append(name);
        if (name == QLatin1String("subject"))
            EXPECT_EQ(line, "Subject: x Bcc: victim@example.com X-Evil: 1 Y-Evil: 2 Z-Evil: 3");
    }
    EXPECT_TRUE(names.contains(QStringLiteral("subject")) && names.contains(QStringLiteral("from")));
}

TEST(FormMailRequests, ReplyToIsTheVisitorOnlyForOneValidAddress)
{
    // Only a single bare address, trimmed of surrounding spaces, becomes Reply-To. A list, a
    // display-name form, an address followed by a line break, or plain text gives no Reply-To, and
    // the mail is still sent.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("ann@example.net"), QStringLiteral("Reply-To: ann@example.net")},
        {QStringLiteral(" ann@example.net "), QStringLiteral("Reply-To: ann@example.net")},
        {QStringLiteral("ann@example.net, bob@example.net"), QString()},
        {QStringLiteral("Ann <ann@example.net>"), QString()},
        {QStringLiteral("ann@example.net\r\nBcc: x@example.com"), QString()},
        {QStringLiteral("not an address"), QString()},
    };
    for (const auto& [email, header] : cases) {
        HandlerFixture f;
        ASSERT_EQ(StatusOf(f.post(Encode({{QStringLiteral("tbID"), kFormId}, {QStringLiteral("email"), email}}))), 200);
        ASSERT_EQ(f.sent.size(), 1);
        QStringList replyTo;
        for (const QByteArray& line : HeaderLines(f.sent[0].wire)) {
            if (line.toLower().startsWith("reply-to:"))
                replyTo.append(QString::fromLatin1(line));
        }
        // At most one Reply-To line may appear, and it must match the expected one exactly.
        EXPECT_EQ(replyTo, header.isEmpty() ? QStringList() : QStringList{header}) << email.toStdString();
    }
}

TEST(FormMailRequests, TheSubjectIsThePostedOneOnOneLineCutTo200Characters)
{
    // The text has 250 characters: 150 accented letters followed by 100 b's. The cut counts
    // characters as QString::left does, not encoded bytes.
    const QString longText = QString(150, QChar(0x00e9)) + QString(100, QLatin1Char('b'));
    HandlerFixture f;
    ASSERT_EQ(StatusOf(f.post(Form({{QStringLiteral("subject"), QStringLiteral("Hi\r\nthere")}}))), 200);
    ASSERT_EQ(StatusOf(f.post(Form({{QStringLiteral("subject"), longText}}))), 200);
    // A form with a configured subject is compared with an open form that has none; the configured
    // subject wins over any posted one.
    const FormSettings configured{kFormId, {}, {}, QStringLiteral("Fixed"), {}};
    ASSERT_EQ(f.sent.size(), 2);
    const PostedFields posted{{QStringLiteral("subject"), QStringLiteral("Hi\r\nthere")}};
    const FormSettings open{kFormId, {}, {}, {}, {}};
    EXPECT_EQ(SubjectFor(open, posted), QStringLiteral("Hi there"));
    EXPECT_EQ(SubjectFor(open, {{QStringLiteral("subject"), longText}}), longText.left(kSubjectLimit));
    EXPECT_EQ(SubjectFor(configured, posted), QStringLiteral("Fixed"));
    // On the wire the non-ASCII subject is an encoded word, never raw 8-bit text.
    QByteArray subject;
    for (const QByteArray& line : HeaderLines(f.sent[1].wire))
        subject = line.startsWith("Subject:") ? line : subject;
    EXPECT_TRUE(subject.toLower().contains("=?utf-8?")) << subject.constData();
    // Every byte of the header block must be 7-bit.
    for (const char c : f.sent[1].wire.left(f.sent[1].wire.indexOf("\r\n\r\n")))
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(FormMailRequests, AfterSendingOnlyAConfiguredReturnAddressIsARedirect)
{
    // Only the two configured return addresses redirect with 303. Another host, a configured
    // address with a query added, and an address followed by a header line all fall back to a 200
    // page.
    const QList<std::pair<QString, int>> cases{
        {QStringLiteral("https://example.org/thanks.html"), 303},
        {QStringLiteral("https://example.org/"), 303},
        {QStringLiteral("https://evil.example/"), 200},
        {QStringLiteral("https://example.org/thanks.html?x"), 200},
        {QStringLiteral("https://example.org/\r\nSet-Cookie: a=b"), 200},
    };
    for (const auto& [target, status] : cases) {
        HandlerFixture f;
        const QByteArray response = f.post(Form({{QStringLiteral("redirect"), target}}));
        EXPECT_EQ(StatusOf(response), status) << target.toStdString();
        const QByteArray head = response.left(response.indexOf("\r\n\r\n"));
        // The Location line may end in CR LF or close the header block, so both forms are
        // accepted, and it must appear exactly when the status is 303.
        EXPECT_EQ(head.contains("Location: " + target.toUtf8() + "\r\n") || head.endsWith("Location: " + target.toUtf8()),
                  status == 303);
        EXPECT_FALSE(head.contains("Set-Cookie"));
        // The 200 page still links to the configured thanks page.
        if (status == 200)
            EXPECT_TRUE(response.contains("<a href=\"https://example.org/thanks.html\">")) << "links back";
    }
}

TEST(FormMailRequests, AJsonRequestGetsTheSameStatusWithAJsonBody)
{
    const QList<std::pair<QByteArray, int>> cases{{Form({}), 200}, {"tbID=nope", 400}};
    for (const auto& [body, status] : cases) {
        HandlerFixture f;
        // The Accept header prefers JSON, so the status stays what a browser would get but the
        // body becomes a JSON object.
        const QByteArray response = f.post(body, "application/x-www-form-urlencoded", "POST", "application/json, */*;q=0.1");
        EXPECT_EQ(StatusOf(response), status);
        EXPECT_TRUE(response.contains("Content-Type: application/json\r\n"));
        const QJsonObject o = QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
        // ok is true only for 200, and the error key is present exactly when the status is not
        // 200.
        EXPECT_EQ(o.value(QStringLiteral("ok")).toBool(), status == 200);
        EXPECT_EQ(o.contains(QStringLiteral("error")), status != 200);
    }
}

TEST(FormMailRequests, MoreThanTheHourlyNumberFromOneAddressIs429)
{
    HandlerFixture f;
    QList<int> statuses;
    // The fixture allows three forms an hour from its default client address, so the fourth and
    // fifth get 429.
    for (int i = 0; i < 5; ++i)
        statuses.append(StatusOf(f.post(Form({}))));
    EXPECT_EQ(statuses, (QList<int>{200, 200, 200, 429, 429}));
    // A different client address has its own count and is allowed. That makes four mails in all,
    // since refused requests send nothing.
    EXPECT_EQ(StatusOf(f.post(Form({}), "application/x-www-form-urlencoded", "POST", "text/html", "192.0.2.8")), 200);
    EXPECT_EQ(f.sent.size(), 4);
}

TEST(FormMailRequests, AnUnusableConfigurationIs500AndMailsNothing)
{
    // Each text is complete except for one gap or wrong entry: a missing form, recipient, sender
    // or way to send, a recipient without a domain, a misspelt key, a port above 65535, a sendmail
    // path that is not absolute, or an unknown section.
    const QList<std::pair<const char*, QByteArray>> cases{
        {"no form", "[smtp]\nhost = 127.0.0.1\n"},
        {"no recipient", "[form Vm7kQx2p]\nsender = forms@example.org\n[smtp]\nhost = h\n"},
        {"no sender", "[form Vm7kQx2p]\nrecipient = owner@example.org\n[smtp]\nhost = h\n"},
        {"no way to send", "[form Vm7kQx2p]\nrecipient = owner@example.org\nsender = forms@example.org\n"},
        {"a bad recipient", "[form Vm7kQx2p]\nrecipient = owner\nsender = forms@example.org\n[smtp]\nhost = h\n"},
        {"a misspelt key", "[form Vm7kQx2p]\nrecipent = owner@example.org\nsender = forms@example.org\n[smtp]\nhost = h\n"},
        {"a bad port", "[form Vm7kQx2p]\nrecipient = o@example.org\nsender = f@example.org\n[smtp]\nhost = h\nport = 99999\n"},
        {"a relative sendmail", "[form Vm7kQx2p]\nrecipient = o@example.org\nsender = f@example.org\n[sendmail]\npath = sendmail\n"},
        {"an unknown section", "[form Vm7kQx2p]\nrecipient = o@example.org\nsender = f@example.org\n[smtp]\nhost = h\n[extra]\n"},
    };
    for (const auto& [what, text] : cases) {
        HandlerFixture f;
        f.writeConfig(text);
        EXPECT_EQ(StatusOf(f.post(Form({}))), 500) << what;
        EXPECT_TRUE(f.sent.isEmpty()) << what;
        // Each refusal must also leave an entry in the log.
        EXPECT_FALSE(f.log.isEmpty()) << what;
    }
    HandlerFixture missing;
    // With no configuration file at all the answer is also 500, and the log names the path that
    // was looked at.
    QFile::remove(missing.configPath());
    EXPECT_EQ(StatusOf(missing.post(Form({}))), 500);
    EXPECT_TRUE(missing.log.join(' ').contains(missing.configPath()));
}

TEST(FormMailRequests, AConfigurationOthersMayWriteIsRefusedOneOthersMayReadIsWarnedAbout)
{
    HandlerFixture f;
    // Mode 0602 lets others write the file, so the handler refuses it and the log mentions o-w.
    f.writeConfig(SampleConfig(f.spool(), "[smtp]\n").replace("security = none\n", "security = none\npassword = s3cret\n"), 0602);
    EXPECT_EQ(StatusOf(f.post(Form({}))), 500);
    EXPECT_TRUE(f.sent.isEmpty());
    EXPECT_TRUE(f.log.join(' ').contains(QStringLiteral("o-w")));

    HandlerFixture readable;
    // Mode 0644 lets others read the file: the form still goes out, the log warns with o-r, and
    // the password never appears in the log.
    readable.writeConfig(SampleConfig(readable.spool()).replace("security = none\n", "security = none\npassword = s3cret\n"), 0644);
    EXPECT_EQ(StatusOf(readable.post(Form({}))), 200);
    EXPECT_TRUE(readable.log.join(' ').contains(QStringLiteral("o-r")));
    EXPECT_FALSE(readable.log.join(' ').contains(QStringLiteral("s3cret")));
}

TEST(FormMailRequests, AFormTheServerCouldNotTakeWaitsAndGoesWithTheNextRequest)
{
    HandlerFixture f;
    // With the server down, the visitor still gets 200 and the composed mail waits in the spool.
    f.serverDown = true;
    EXPECT_EQ(StatusOf(f.post(Form({{QStringLiteral("comment"), QStringLiteral("first")}}))), 200);
    EXPECT_EQ(Spool(f.spool()).waiting().size(), 1);
    f.serverDown = false;
    // The next request flushes the waiting mail along with its own, leaving the spool empty.
    EXPECT_EQ(StatusOf(f.post(Form({{QStringLiteral("comment"), QStringLiteral("second")}}))), 200);
    ASSERT_EQ(f.sent.size(), 2);
    QStringList comments;
    for (const ComposedMail& m : f.sent)
        comments.append(QString::fromUtf8(m.wire.mid(m.wire.indexOf("<!comment>") + 10, 5)));
    comments.sort();
    EXPECT_EQ(comments, (QStringList{QStringLiteral("first"), QStringLiteral("secon")}));
    EXPECT_TRUE(Spool(f.spool()).waiting().isEmpty());
}

} // namespace
} // namespace velmora::formmail::test
