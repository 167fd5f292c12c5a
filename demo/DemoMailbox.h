#pragma once
// The mailbox of the demo: the mail that the web form "Spring workshops" has produced over the last
// days, as a form-to-mail handler and the visitors' own mail programs wrote it. The submissions use
// mixed charsets (UTF-8, ISO-8859-1/2/7/9, windows-1252, KOI8-R, ISO-2022-JP), transfer encodings
// (8bit, quoted-printable, base64) and MIME shapes (single text part, text with an HTML
// alternative, text with an attachment); one submission arrives twice with the same Message-Id,
// and one message (a hosting invoice) does not come from the form at all.

#include "DemoMimeText.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora::demo {

// One visitor's submission as the demo mailbox holds it.
struct DemoVisitor {
    QString name;     // the form's "name" field (may be empty)
    QString email;    // the form's "email" field
    QString workshop;
    QString date;     // the preferred date as typed
    QString seats;
    QString message;  // free text, possibly over several lines
};

class DemoMailbox {
public:
    // profileId: the demo profile's Id, which every submission carries in its "tbID" section.
    // newest: the time of the most recent message; the others are spread over the week before it.
    DemoMailbox(QString profileId, QDateTime newest);

    // Every message in the order it arrived, as raw RFC 5322 text with CR LF line ends.
    [[nodiscard]] QList<QByteArray> Messages() const;
    // The distinct submissions among them, in order of arrival (the duplicate and the foreign
    // mail left out).
    [[nodiscard]] static QList<DemoVisitor> Visitors();
    // The Message-Id of each distinct submission, in the order of Visitors().
    [[nodiscard]] QStringList SubmissionIds() const;

private:
    [[nodiscard]] MimeHeaders HeadersOf(int index) const;
    [[nodiscard]] QByteArray Submission(int index) const;
    [[nodiscard]] QByteArray ForeignMail() const;
    [[nodiscard]] QString Body(const DemoVisitor& visitor) const;
    [[nodiscard]] QDateTime DateOf(int index) const;

    QString profileId_;
    QDateTime newest_;
};

} // namespace velmora::demo
