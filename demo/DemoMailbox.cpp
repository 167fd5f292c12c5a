/*
 * Builds a fixed demo mailbox of raw MIME messages, each one a web-form sign-up. A static table of
 * rows gives each visitor's data, charset, transfer encoding, MIME shape and route. Submission
 * turns one row into bytes through TextPart, AttachmentPart, SinglePartMessage and
 * MultipartMessage, with headers from HeadersOf. Every Date and Message-ID is derived from the row
 * index and the newest time given to the constructor, so the same newest time always gives the
 * same headers. Messages walks the rows in order and inserts a repeated submission and one
 * unrelated invoice at fixed positions.
 */
#include "DemoMailbox.h"

#include "DemoMimeText.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace velmora::demo {
namespace {

// The MIME shape: one text part; text with an HTML alternative; text with a file or a picture.
enum class Shape { Plain, Alternative, WithTextFile, WithPicture };

// How one submission reached the mailbox: through the site's form-to-mail handler, or from the
// visitor's own mail program (a mailto form), and in which charset and transfer encoding.
struct Row {
    // Carries name, email, workshop, date, seats and message. The name may be empty (the
    // "noname.visitor" row), and SenderName then falls back to the address.
    DemoVisitor visitor;
    // Charset name given to TextPart for the text parts and used to encode the From, Reply-To and
    // Subject headers. It points at a string literal, so it outlives the static table.
    const char* charset;
    // Transfer encoding for every text part of the row, including the HTML part of an Alternative
    // row. Attachments do not use it.
    Cte cte;
    Shape shape;
    // True selects the form-handler headers and report-style body, and the shared FormDomain in
    // the Message-ID. False uses the visitor's own address and domain instead.
    bool formMail;
};

// Domain of the form handler and the mailbox, used in From and To, and in the Message-ID of
// form-mail rows.
const QString FormDomain = QStringLiteral("velmora-demo.example");

// clang-format off
const QList<Row>& Rows()
{
    // Built once on first use. The list index is the row index that DateOf, SubmissionIds,
    // HeadersOf and Submission all use. Reordering or inserting rows changes every date and
    // Message-ID, and changes which rows the position constants below select.
    static const QList<Row> rows{
        {{"Anna Müller", "anna.mueller@example.de", "Watercolour basics", "14 March", "2", "Could my daughter (12) join too?"}, "utf-8", Cte::EightBit, Shape::Plain, true},
        {{"François Lefèvre", "f.lefevre@example.fr", "Sourdough bread", "21 March", "1", "Je parle un peu l'anglais, ça ira ?"}, "iso-8859-1", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Zofia Wąsowska", "zofia.wasowska@example.pl", "Pottery for beginners", "28 March", "2", "Czy mogę przyjść z mężem?"}, "iso-8859-2", Cte::QuotedPrintable, Shape::Plain, false},
        {{"Дмитрий Иванов", "d.ivanov@example.ru", "Bookbinding", "4 April", "1", "Здравствуйте!\r\nНужно ли брать свои инструменты?"}, "koi8-r", Cte::Base64, Shape::Plain, false},
        {{"Søren Kjærgaard", "soren@example.dk", "Sourdough bread", "21 March", "3", "We are three friends – can we sit together?"}, "windows-1252", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Ángel Núñez", "angel.nunez@example.es", "Watercolour basics", "14 March", "1", "¿Hay aparcamiento cerca?"}, "utf-8", Cte::Base64, Shape::Alternative, false},
        {{"山田 花子", "hanako.yamada@example.jp", "Pottery for beginners", "4 April", "1", "よろしくお願いします。"}, "iso-2022-jp", Cte::SevenBit, Shape::Plain, false},
        {{"Αλέξανδρος Παπαδόπουλος", "alex.papadopoulos@example.gr", "Bookbinding", "11 April", "2", "Ευχαριστώ!"}, "iso-8859-7", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Mehmet Yılmaz", "mehmet.yilmaz@example.com.tr", "Sourdough bread", "28 March", "1", "Glutensiz seçenek var mı?"}, "iso-8859-9", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Emily Carter", "emily.carter@example.com", "Watercolour basics", "14 March", "1", "Looking forward to it!"}, "us-ascii", Cte::SevenBit, Shape::Plain, true},
        {{"James O'Neill", "james.oneill@example.ie", "Woodcarving", "18 April", "2", "Two adults.\r\nOne of us is left-handed - are there left-handed knives?"}, "us-ascii", Cte::SevenBit, Shape::WithTextFile, false},
        {{"Priya Raman", "priya.raman@example.in", "Bookbinding", "4 April", "1", ""}, "utf-8", Cte::QuotedPrintable, Shape::Alternative, false},
        {{"", "noname.visitor@example.net", "Pottery for beginners", "28 March", "1", "Please send me the address."}, "utf-8", Cte::EightBit, Shape::Plain, true},
        {{"Lukáš Novák", "lukas.novak@example.cz", "Woodcarving", "18 April", "1", "Dobrý den, těším se."}, "iso-8859-2", Cte::Base64, Shape::Plain, true},
        {{"Maria Rossi", "maria.rossi@example.it", "Sourdough bread", "21 March", "2", "Possiamo portare il nostro lievito madre?"}, "iso-8859-1", Cte::EightBit, Shape::Plain, true},
        {{"陈伟", "chen.wei@example.cn", "Watercolour basics", "11 April", "1", "谢谢！"}, "utf-8", Cte::Base64, Shape::Alternative, false},
        {{"Olivia Brown", "olivia.brown@example.co.uk", "Pottery for beginners", "4 April", "2", "My friend Sam will come too. A sketch of what we would like to make is attached."}, "us-ascii", Cte::SevenBit, Shape::WithPicture, false},
        {{"Jonas Lindqvist", "jonas.lindqvist@example.se", "Woodcarving", "25 April", "1", "Hälsningar från Göteborg"}, "windows-1252", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Fatima Zahra", "fatima.zahra@example.ma", "Bookbinding", "11 April", "1", "Merci beaucoup, à bientôt"}, "utf-8", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Noah Wilson", "noah.wilson@example.com", "Sourdough bread", "28 March", "4", "Booking for our team of four.\r\nPlease send one invoice to our company:\r\nWilson & Co, 12 Mill Lane"}, "us-ascii", Cte::SevenBit, Shape::Plain, true},
        {{"Élodie Martin", "elodie.martin@example.fr", "Watercolour basics", "11 April", "1", "Faut-il apporter des pinceaux ? Coût : 5 €"}, "iso-8859-15", Cte::QuotedPrintable, Shape::Plain, false},
        {{"Hiroshi Tanaka", "hiroshi.tanaka@example.jp", "Woodcarving", "25 April", "1", ""}, "us-ascii", Cte::SevenBit, Shape::Plain, true},
        {{"Katarzyna Nowak", "k.nowak@example.pl", "Sourdough bread", "4 April", "2", "Dziękuję!"}, "utf-8", Cte::EightBit, Shape::Alternative, false},
        {{"Sven Meyer", "sven.meyer@example.de", "Bookbinding", "18 April", "1", "Grüße aus Köln"}, "iso-8859-1", Cte::QuotedPrintable, Shape::WithTextFile, false},
        {{"Isabella García", "isabella.garcia@example.mx", "Pottery for beginners", "11 April", "3", "Somos tres hermanas."}, "utf-8", Cte::QuotedPrintable, Shape::Plain, true},
        {{"Ahmed Hassan", "ahmed.hassan@example.eg", "Woodcarving", "25 April", "1", "Is parking available?"}, "us-ascii", Cte::SevenBit, Shape::Plain, true},
        {{"Grace Kim", "grace.kim@example.kr", "Watercolour basics", "14 March", "1", "Can't wait :)"}, "utf-8", Cte::Base64, Shape::Plain, true},
        {{"Tomás Ó Briain", "tomas.obriain@example.ie", "Bookbinding", "25 April", "2", "Go raibh maith agat"}, "iso-8859-1", Cte::QuotedPrintable, Shape::Alternative, false},
    };
    return rows;
}
// clang-format on

// Positions in the mailbox: the resent submission arrives again after this row, and the foreign
// mail after that one.
constexpr int ResentRow = 4;
// Zero-based row indices. The 28 rows become 30 messages: Messages emits row 4 a second time right
// after row 11, and the invoice right after row 18.
constexpr int ResentAfter = 11;
constexpr int ForeignAfter = 18;

// A 1 x 1 PNG: the "sketch" one visitor attached.
const QByteArray TinyPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Uses the C locale so day and month names stay English whatever the system locale is. The time is
// converted to UTC first, which is why the offset can be written as a constant +0000.
QString MailDate(const QDateTime& when)
{
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, d MMM yyyy hh:mm:ss")) + QStringLiteral(" +0000");
}

// Used for display names, subjects and signatures. An empty name yields the bare address instead
// of an empty phrase.
QString SenderName(const DemoVisitor& v)
{
    return v.name.isEmpty() ? v.email : v.name;
}

// Escapes first and then turns CRLF into <br>, so the inserted tag itself is not escaped into
// "&lt;br&gt;".
QString HtmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

} // namespace

// newest is the anchor for DateOf. Passing the same value twice reproduces the same dates and
// Message-IDs.
DemoMailbox::DemoMailbox(QString profileId, QDateTime newest) : profileId_(std::move(profileId)), newest_(std::move(newest))
{
}

// Returns the visitors in row order, so element i belongs to Submission(i).
QList<DemoVisitor> DemoMailbox::Visitors()
{
    QList<DemoVisitor> visitors;
    for (const Row& row : Rows())
        visitors.append(row.visitor);
    return visitors;
}

QStringList DemoMailbox::SubmissionIds() const
{
    QStringList ids;
    for (int i = 0; i < Rows().size(); ++i) {
        const QString domain = Rows().at(i).formMail ? FormDomain : Rows().at(i).visitor.email.section(u'@', 1);
        // Each ID has the form <secs.n.sign-up@domain>, with n one-based. For example, row 2 (not
        // form mail) gets domain example.pl, while row 0 gets velmora-demo.example.
        ids.append(QStringLiteral("<%1.%2.sign-up@%3>").arg(DateOf(i).toSecsSinceEpoch()).arg(i + 1).arg(domain));
    }
    return ids;
}

QDateTime DemoMailbox::DateOf(int index) const
{
    // Spread over the week before the newest message, about six hours apart, at uneven minutes.
    const qsizetype count = Rows().size();
    // Each earlier row is 6 h further back, plus (index*37 % 50) minutes, minus 25 min. For count
    // 28 and index 27: 27*37 = 999, 999 % 50 = 49, 49*60 − 1500 = 1440 s, so the last row is 24
    // min after newest_. For index 0: −27*21600 − 1500 = −584700 s, about 6.8 days earlier. The
    // minute term varies by at most 49 min, well under 6 h, so dates rise strictly with the index.
    return newest_.addSecs(-qint64(count - 1 - index) * 6 * 3600 + (index * 37 % 50) * 60 - 1500);
}

QList<QByteArray> DemoMailbox::Messages() const
{
    QList<QByteArray> messages;
    for (int i = 0; i < Rows().size(); ++i) {
        messages.append(Submission(i));
        // The repeat is built by the same Submission(ResentRow) call, so it carries the same Date
        // and Message-ID as the first copy.
        if (i == ResentAfter)
            messages.append(Submission(ResentRow));
        if (i == ForeignAfter)
            messages.append(ForeignMail());
    }
    return messages;
}

QString DemoMailbox::Body(const DemoVisitor& v) const
{
    // The sections exactly as the web form's script joins them.
    const QStringList sections{
        SectionText(QStringLiteral("tbID"), profileId_), SectionText(QStringLiteral("email"), v.email),
        SectionText(QStringLiteral("name"), v.name),     SectionText(QStringLiteral("workshop"), v.workshop),
        SectionText(QStringLiteral("date"), v.date),     SectionText(QStringLiteral("seats"), v.seats),
        SectionText(QStringLiteral("message"), v.message)};
    // Sections are joined with CRLF, matching the line ends used in the surrounding body text.
    return sections.join(QStringLiteral("\r\n"));
}

MimeHeaders DemoMailbox::HeadersOf(int index) const
{
    const Row& row = Rows().at(index);
    const DemoVisitor& v = row.visitor;
    const QString charset = QString::fromLatin1(row.charset);
    MimeHeaders headers;
    // A form-mail row is sent by the handler: the visitor appears only in Reply-To, and the
    // subject is fixed ASCII. Otherwise the visitor is the sender, and the subject is an encoded
    // word in the row's charset.
    if (row.formMail) {
        headers.append({"From", QStringLiteral("Spring workshops form <formmail@%1>").arg(FormDomain)});
        headers.append({"Reply-To", AddressHeader(SenderName(v), v.email, charset)});
        headers.append({"Subject", QStringLiteral("Spring workshops")});
    } else {
        headers.append({"From", AddressHeader(SenderName(v), v.email, charset)});
        headers.append({"Subject", EncodedWord(QStringLiteral("Sign-up: %1 (%2)").arg(v.workshop, SenderName(v)), charset)});
    }
    headers.append({"To", QStringLiteral("Spring workshops <workshops@%1>").arg(FormDomain)});
    headers.append({"Date", MailDate(DateOf(index))});
    // SubmissionIds builds the whole list just to pick this one entry, so the header and the list
    // always agree.
    headers.append({"Message-ID", SubmissionIds().at(index)});
    headers.append({"MIME-Version", QStringLiteral("1.0")});
    return headers;
}

QByteArray DemoMailbox::Submission(int index) const
{
    const Row& row = Rows().at(index);
    const DemoVisitor& v = row.visitor;
    const QDateTime when = DateOf(index);
    const MimeHeaders headers = HeadersOf(index);
    QString text;
    // The form handler wraps Body in a report stamped with the same date as the Date header. A
    // visitor's own mail wraps Body in a short letter signed with SenderName.
    if (row.formMail) {
        text = QStringLiteral("Below is the result of your feedback form. It was submitted on %1.\r\n"
                              "-----------------------------------------------------------------\r\n\r\n"
                              "body: %2\r\n\r\n"
                              "-----------------------------------------------------------------\r\n")
                   .arg(MailDate(when), Body(v));
    } else {
        text = QStringLiteral("Hello,\r\n\r\nhere is my sign-up from your web page:\r\n\r\n%1\r\n\r\nBest regards,\r\n%2\r\n")
                   .arg(Body(v), SenderName(v));
    }
    // One plain part is shared by all four shapes: it is the whole message for Plain, and the
    // first part of each multipart.
    const MimePart textPart = TextPart(QStringLiteral("plain"), text, row.charset, row.cte);
    switch (row.shape) {
    case Shape::Plain:
        return SinglePartMessage(headers, textPart);
    case Shape::Alternative: {
        // Every field is HTML-escaped, and CRLF in the message becomes <br>. An empty message
        // yields an empty paragraph.
        const QString html = QStringLiteral("<html><body><p>Hello,</p><p>here is my sign-up from your web page:</p>"
                                            "<table><tr><td>Workshop</td><td>%1</td></tr><tr><td>Date</td><td>%2</td></tr>"
                                            "<tr><td>Seats</td><td>%3</td></tr></table><p>%4</p><p>Best regards,<br>%5</p>"
                                            "</body></html>\r\n")
                                 .arg(HtmlEscaped(v.workshop), HtmlEscaped(v.date), HtmlEscaped(v.seats),
                                      HtmlEscaped(v.message), HtmlEscaped(SenderName(v)));
        return MultipartMessage(headers, QStringLiteral("alternative"),
                                {textPart, TextPart(QStringLiteral("html"), html, row.charset, row.cte)});
    }
    case Shape::WithTextFile:
        return MultipartMessage(headers, QStringLiteral("mixed"),
                                {textPart, AttachmentPart(QStringLiteral("text/plain; charset=utf-8"), QStringLiteral("questions.txt"),
                                                          QStringLiteral("Questions before the workshop:\r\n- Is lunch included?\r\n"
                                                                         "- Can we take our work home the same day?\r\n").toUtf8())});
    case Shape::WithPicture:
        return MultipartMessage(headers, QStringLiteral("mixed"),
                                {textPart, AttachmentPart(QStringLiteral("image/png"), QStringLiteral("sketch.png"), TinyPng)});
    }
    // Reached only if row.shape holds a value outside the four enumerators.
    return {};
}

// Its Date is 20 minutes after row 18's date. Its Message-ID reuses that row's epoch seconds, so
// it too depends only on newest_. It has no Reply-To and no form sections.
QByteArray DemoMailbox::ForeignMail() const
{
    // Mail for the same mailbox that no web form wrote: it has no profile identifier.
    MimeHeaders headers{
        {"From", QStringLiteral("Hosting billing <billing@hosting-provider.example>")},
        {"To", QStringLiteral("workshops@%1").arg(FormDomain)},
        {"Subject", QStringLiteral("Your invoice for web hosting, December")},
        {"Date", MailDate(DateOf(ForeignAfter).addSecs(1200))},
        {"Message-ID", QStringLiteral("<invoice-2026-12-%1@hosting-provider.example>").arg(DateOf(ForeignAfter).toSecsSinceEpoch())},
        {"MIME-Version", QStringLiteral("1.0")},
    };
    const QString text = QStringLiteral("Dear customer,\r\n\r\nyour invoice for December is ready: 4.90 EUR for the package "
                                        "\"Small site\", due on the 20th.\r\n\r\nKind regards,\r\nYour hosting provider\r\n");
    // Pure ASCII, so it is sent as us-ascii with 7bit encoding, unlike the varied charsets of the
    // submissions.
    return SinglePartMessage(headers, TextPart(QStringLiteral("plain"), text, "us-ascii", Cte::SevenBit));
}

} // namespace velmora::demo
