#pragma once
// The handler's configuration: an INI file written by the web site's administrator. One section
// "[form <tbID>]" per published form, the way mail leaves ([smtp], or [sendmail] when present) and
// the [limits]. Read strictly: an unknown section or key, a bad number or a missing required value
// makes the file unusable, so a typing error never silently changes where mail goes.

#include "foundation/TransportSecurity.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::formmail {

struct FormSettings {
    QString id;              // the tbID the form posts
    QStringList recipients;  // never taken from a request
    QString sender;          // the From of every mail
    QString subject;         // empty: the posted "subject"
    QStringList returns;     // allowed return addresses, compared exactly
};

struct SmtpSettings {
    QString host;
    int port = 25;
    TransportSecurity security = TransportSecurity::None;
    QString login;
    QString password;
    QString caFile; // optional PEM file of certificates trusted beside the system's
};

struct FormMailConfig {
    QList<FormSettings> forms;
    SmtpSettings smtp;
    QString sendmailPath;    // non-empty: the [sendmail] route is used instead of [smtp]
    qint64 maxRequestBytes = 65536;
    int perAddressPerHour = 20;
    QString spool = QStringLiteral("/var/spool/velmora-formmail");

    [[nodiscard]] const FormSettings* form(const QString& id) const;
};

// The path named by VELMORA_FORMMAIL_CONFIG, else /etc/velmora/formmail.conf.
[[nodiscard]] QString ConfigPath();

// Reads the INI text. False and a reason (for the web server's error log) when it is unusable.
[[nodiscard]] bool ParseConfig(const QByteArray& text, FormMailConfig& out, QString& reason);

// Reads the file. Besides the reasons of ParseConfig: a file that cannot be read, or that others
// than its owner and group may write (it holds a password and decides where mail goes). A file
// that every user may read is used, with a warning in warning.
[[nodiscard]] bool LoadConfig(const QString& path, FormMailConfig& out, QString& reason, QString& warning);

} // namespace velmora::formmail
