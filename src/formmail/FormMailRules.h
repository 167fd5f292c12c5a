#pragma once
// What the handler answers to one request, decided without side effects: which requests are
// refused (and with which status), which form a submission belongs to, and the mail it becomes.
// The recipient, the sender and the allowed return addresses come from the configuration only;
// request values reach the mail's headers only as the Subject (when the form configures none) and
// as a Reply-To that is one valid address, both passed through the header encoder.

#include "formmail/FormMailConfig.h"
#include "formmail/FormRequest.h"
#include "mail/message/MimeFormMail.h"

#include <QByteArray>
#include <optional>

namespace velmora::formmail {

// The CGI meta-variables the handler reads (RFC 3875).
struct CgiRequest {
    QByteArray method;        // REQUEST_METHOD
    QByteArray contentType;   // CONTENT_TYPE
    QByteArray contentLength; // CONTENT_LENGTH
    QByteArray accept;        // HTTP_ACCEPT
    QByteArray remoteAddr;    // REMOTE_ADDR
};

// One answer: a status with, for a refusal, the reason shown to the visitor; after sending, the
// return address to redirect to (303) or the link of the thank-you page.
struct Answer {
    int status = 200;
    QString error;
    QString location;
    QString backLink;
};

struct Submission {
    const FormSettings* form = nullptr;
    FormMailParts mail;
    bool honeypot = false; // the hidden "website" field was filled: answer, send nothing
    Answer answer;         // what the visitor gets once the mail is sent or kept
};

inline constexpr int kSubjectLimit = 200;

// The refusals decided before the body is read. length receives CONTENT_LENGTH.
[[nodiscard]] std::optional<Answer> RefuseBeforeReading(const CgiRequest& request, const FormMailConfig& config,
                                                        qint64& length);

// Reads the body; a refusal (400, 415) or the submission.
[[nodiscard]] std::optional<Answer> ReadSubmission(const CgiRequest& request, const QByteArray& body,
                                                   const FormMailConfig& config, Submission& out);

// The subject of the mail: the form's own, else the posted one on one line, cut to 200 characters.
[[nodiscard]] QString SubjectFor(const FormSettings& form, const PostedFields& fields);

// True when the Accept header lists application/json.
[[nodiscard]] bool WantsJson(const QByteArray& accept);

// The CGI response (headers and body) for an answer, as an HTML page or as JSON.
[[nodiscard]] QByteArray RenderAnswer(const Answer& answer, bool json);

// An answer that refuses with a status and a reason.
[[nodiscard]] Answer Refusal(int status, const QString& reason);

} // namespace velmora::formmail
