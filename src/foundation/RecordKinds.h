#pragma once
// The eight kinds of stored record. Each is a plain value; fields are in line order.
// The codec (RecordCodec.h) turns them into record lines and back.

#include <QDateTime>
#include <QString>

namespace velmora {

struct RProfileUnit {
    QString Id, Name, Comments, Reserved1, Reserved2, Reserved3;
    bool operator==(const RProfileUnit&) const = default;
};

struct RFormStructUnit {
    QString FieldName, FieldTitle, Reserved1, Reserved2;
    bool operator==(const RFormStructUnit&) const = default;
};

struct RReplyUnit {
    QString Id, Name, Subject, Text, SenderEmail, SenderName, Attachment, HtmlPage, Format, Default;
    bool operator==(const RReplyUnit&) const = default;
};

// Fields 8 (Security) and 9 to 16 (the sign-in) are appended after the original seven. Security:
// "none", "starttls" or "tls"; a line without it still decodes and reads "none". AuthMethod:
// "password" or "oauth2"; a line without it reads "password". The OAuth fields (see
// mail/auth/OAuthServerSignIn.h): provider "microsoft", "google" or "custom", the client id, the
// client secret and the refresh token sealed like the password, and the authorization address,
// token address and scope of a custom provider.
struct RPOP3Host {
    QString Id, Name, Host;
    int Port = 0;
    QString Login;
    QString Password; // as stored: protected (see PasswordVault.h), or plain in an old file
    QString Default;
    QString Security;
    QString AuthMethod, OAuthProvider, OAuthClientId, OAuthClientSecret, OAuthRefreshToken, OAuthAuthorizeUrl,
        OAuthTokenUrl, OAuthScope;
    bool operator==(const RPOP3Host&) const = default;
};

// Fields 10 (Security) and 11 to 18 (the sign-in) are appended after the original nine, as for
// RPOP3Host.
struct RSMTPHost {
    QString Id, Name, Host;
    int Port = 0;
    QString Login;
    QString Password; // as stored: protected (see PasswordVault.h), or plain in an old file
    QString MailAgent, Default, SenderEmail;
    QString Security;
    QString AuthMethod, OAuthProvider, OAuthClientId, OAuthClientSecret, OAuthRefreshToken, OAuthAuthorizeUrl,
        OAuthTokenUrl, OAuthScope;
    bool operator==(const RSMTPHost&) const = default;
};

struct RMailUnitIn {
    QString Id, Reserved1, Reserved2, Email, Name, SenderAddress, SenderName, Subject;
    QDateTime Date;
    QString Replied, Body;
    bool operator==(const RMailUnitIn&) const = default;
};

struct RMailUnitOut {
    QString Id, SubmissionId, ProfileId, SenderEmail, SenderName, RecipientEmail, RecipientName,
        Subject, Text, TemplateId, Attachment, HtmlPage, Format, ServerSenderEmail;
    bool operator==(const RMailUnitOut&) const = default;
};

struct RDatabaseUnit {
    QString Id, Reserved, Email, Name;
    QDateTime Date;
    bool operator==(const RDatabaseUnit&) const = default;
};

} // namespace velmora
