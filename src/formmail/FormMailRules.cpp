/*
 * Decides the answer to one request, touching nothing outside except the clock.
 * RefuseBeforeReading judges method, content type and length from the CGI variables alone.
 * ReadSubmission then parses the body, rejects unknown field names, picks the configured form by
 * tbID and fills a Submission whose recipients, sender and return links come only from that form.
 * RenderAnswer turns any Answer into CGI headers plus either a small escaped HTML page or a JSON
 * object.
 */
#include "formmail/FormMailRules.h"

#include "formmail/FormMailBody.h"
#include "mail/message/MailAddressList.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::formmail {

namespace {

QByteArray StatusLine(int status)
{
    // Any status not listed here, including an unexpected code, is reported as 500.
    switch (status) {
    case 200: return "200 OK";
    case 303: return "303 See Other";
    case 400: return "400 Bad Request";
    case 405: return "405 Method Not Allowed";
    case 411: return "411 Length Required";
    case 413: return "413 Content Too Large";
    case 415: return "415 Unsupported Media Type";
    case 429: return "429 Too Many Requests";
    default: break;
    }
    return "500 Internal Server Error";
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray Page(const QString& title, const QString& paragraph, const QString& link)
{
    // The title, the paragraph and the link are all HTML-escaped, so no text can add markup; the
    // Back link is left out when it is empty.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                  "<title>%1</title></head>\n<body><main><h1>%1</h1>\n<p>%2</p>\n")
                       .arg(Escaped(title), Escaped(paragraph));
    if (!link.isEmpty())
        html += QStringLiteral("<p><a href=\"%1\">Back</a></p>\n").arg(Escaped(link));
    html += QStringLiteral("</main></body></html>\n");
    return html.toUtf8();
}

// An address the headers can carry: no control characters, which would end the header line.
bool HeaderClean(const QString& text)
{
    // Rejects C0 control characters and DEL; a CR or LF in a redirect target would otherwise split
    // the Location header.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString VisitorAddress(const PostedFields& fields, const QString& body)
{
    // A posted email field wins; otherwise the text between the first markers in the body is used.
    // Anything that is not one valid address gives an empty Reply-To.
    QString email = FirstValue(fields, QStringLiteral("email")).trimmed();
    if (email.isEmpty()) {
        const qsizetype open = body.indexOf(QLatin1String("<!email>"));
        const qsizetype close = body.indexOf(QLatin1String("</!email>"));
        // 8 is the length of "<!email>". For "<!email>a@b</!email>", open is 0 and close is 11, so
        // mid(8, 3) gives "a@b".
        if (open >= 0 && close >= open + 8)
            email = body.mid(open + 8, close - open - 8).trimmed();
    }
    return MailAddressList::IsValidAddress(email) ? email : QString();
}

} // namespace

Answer Refusal(int status, const QString& reason)
{
    return Answer{status, reason, {}, {}};
}

std::optional<Answer> RefuseBeforeReading(const CgiRequest& request, const FormMailConfig& config, qint64& length)
{
    // The checks run in a fixed order: method (405), content type (415), length (411), size (413).
    if (request.method != "POST")
        return Refusal(405, QStringLiteral("This address only accepts forms sent with POST."));
    if (BodyKindOf(request.contentType) == BodyKind::Unsupported)
        return Refusal(415, QStringLiteral("This kind of request is not accepted."));
    bool ok = false;
    // A missing or non-numeric CONTENT_LENGTH fails to parse and gets 411; an explicit 0 passes
    // and means an empty body.
    length = request.contentLength.trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return Refusal(411, QStringLiteral("The request does not say how long it is."));
    if (length > config.maxRequestBytes)
        return Refusal(413, QStringLiteral("The form is too large."));
    return std::nullopt;
}

QString SubjectFor(const FormSettings& form, const PostedFields& fields)
{
    if (!form.subject.isEmpty())
        return form.subject;
    QString subject = MailAddressList::HeaderSafe(FirstValue(fields, QStringLiteral("subject")).simplified());
    // With kSubjectLimit 200, if the 200th character (index 199) is a high surrogate, cutting at
    // 200 would keep half a pair, so the cut is made at 199.
    if (subject.size() > kSubjectLimit) {
        const bool splitsPair = subject.at(kSubjectLimit - 1).isHighSurrogate();
        subject.truncate(splitsPair ? kSubjectLimit - 1 : kSubjectLimit);
    }
    // A subject that ends up empty, such as one made only of spaces, falls back to a fixed text.
    return subject.isEmpty() ? QStringLiteral("Web form submission") : subject;
}

std::optional<Answer> ReadSubmission(const CgiRequest& request, const QByteArray& body, const FormMailConfig& config,
                                     Submission& out)
{
    PostedFields fields;
    const ParseResult parsed = BodyKindOf(request.contentType) == BodyKind::Multipart
        ? ParseMultipart(request.contentType, body, fields)
        : ParseUrlEncoded(body, fields);
    if (parsed == ParseResult::HasFile)
        return Refusal(415, QStringLiteral("Files are not accepted."));
    if (parsed == ParseResult::Malformed)
        return Refusal(400, QStringLiteral("The form could not be read."));
    // A single unrecognised field name refuses the whole form, with the same message as malformed
    // input.
    for (const PostedField& f : fields) {
        if (!IsPageField(f.name) && !IsSectionName(f.name))
            return Refusal(400, QStringLiteral("The form could not be read."));
    }
    const FormSettings* form = config.form(FirstValue(fields, QStringLiteral("tbID")));
    if (!form)
        return Refusal(400, QStringLiteral("This form is not known here."));

    const QString tbId = form->id;
    const QString posted = FirstValue(fields, QStringLiteral("body"));
    out.form = form;
    out.honeypot = !FirstValue(fields, QStringLiteral("website")).isEmpty();
    out.mail.sender = form->sender;
    out.mail.recipients = form->recipients;
    out.mail.subject = SubjectFor(*form, fields);
    // A posted body that already holds the form's identifier is used as it is; otherwise the body
    // is built from the fields. Reply-To is then searched in the resulting body, so the email
    // markers are found in either case.
    out.mail.body = HoldsIdentifier(posted, tbId) ? posted : BuildBody(tbId, fields);
    out.mail.replyTo = VisitorAddress(fields, out.mail.body);
    out.mail.date = QDateTime::currentDateTime();

    const QString wanted = FirstValue(fields, QStringLiteral("redirect"));
    out.answer = Answer{};
    // The visitor is redirected only to an exact entry of the form's returns that has no control
    // characters. Any other value gives a 200 page linking to the first return address, or to "/"
    // when none is configured.
    if (!wanted.isEmpty() && form->returns.contains(wanted) && HeaderClean(wanted)) {
        out.answer.status = 303;
        out.answer.location = wanted;
    } else {
        out.answer.backLink = form->returns.value(0, QStringLiteral("/"));
    }
    return std::nullopt;
}

bool WantsJson(const QByteArray& accept)
{
    for (const QByteArray& range : accept.split(',')) {
        if (range.split(';').first().trimmed().toLower() == "application/json")
            return true;
    }
    return false;
}

QByteArray RenderAnswer(const Answer& answer, bool json)
{
    QByteArray head = "Status: " + StatusLine(answer.status) + "\r\n";
    if (answer.status == 405)
        head += "Allow: POST\r\n";
    head += "Cache-Control: no-store\r\n";
    // Statuses below 400, 303 included, count as success in both forms.
    const bool ok = answer.status < 400;
    if (json) {
        QJsonObject o{{QStringLiteral("ok"), ok}};
        if (!ok)
            o.insert(QStringLiteral("error"), answer.error);
        return head + "Content-Type: application/json\r\n\r\n" + QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
    }
    // Location is added only for HTML answers; a JSON answer with status 303 carries just the ok
    // flag.
    if (answer.status == 303)
        head += "Location: " + answer.location.toUtf8() + "\r\n";
    QByteArray page = ok ? Page(QStringLiteral("Thank you"), QStringLiteral("Your form has been sent."), answer.backLink)
                         : Page(QStringLiteral("The form was not sent"), answer.error, answer.backLink);
    return head + "Content-Type: text/html; charset=utf-8\r\n\r\n" + page;
}

} // namespace velmora::formmail
