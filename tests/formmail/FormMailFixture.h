#pragma once
// A configuration file, a spool folder and a recording sender for the handler's tests.
#include "formmail/FormMailHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace velmora::formmail::test {

inline const QString kFormId = QStringLiteral("Vm7kQx2p");

inline QByteArray SampleConfig(const QString& spool, const QByteArray& extra = {})
{
    return "; the test form\n[form Vm7kQx2p]\nrecipient = owner@example.org, second@example.org\n"
           "sender = forms@example.org\nreturn = https://example.org/thanks.html https://example.org/\n"
           "[smtp]\nhost = 127.0.0.1\nport = 2525\nsecurity = none\n"
           "[limits]\nmax_request_bytes = 4096\nper_address_per_hour = 3\nspool = "
        + spool.toUtf8() + "\n" + extra;
}

class HandlerFixture {
public:
    HandlerFixture() { writeConfig(SampleConfig(spool())); }

    QString spool() const { return dir.filePath(QStringLiteral("spool")); }
    QString configPath() const { return dir.filePath(QStringLiteral("formmail.conf")); }
    void writeConfig(const QByteArray& text, mode_t mode = 0600) const
    {
        QFile file(configPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
        file.close();
        ::chmod(QFile::encodeName(configPath()).constData(), mode);
    }

    // One request through the handler; the mails it sends land in sent, its log in log.
    QByteArray post(const QByteArray& body, const QByteArray& type = "application/x-www-form-urlencoded",
                    const QByteArray& method = "POST", const QByteArray& accept = "text/html",
                    const QByteArray& address = "192.0.2.7")
    {
        CgiRequest request{method, type, QByteArray::number(body.size()), accept, address};
        HandlerParts parts;
        parts.readBody = [this, body](qint64 n) {
            asked = n;
            return body.left(n);
        };
        parts.send = [this](const ComposedMail& mail) {
            if (serverDown)
                return MailResult{MailErrorKind::Network, QStringLiteral("Connection refused"), {}};
            sent.append(mail);
            return MailResult{};
        };
        parts.log = [this](const QString& line) { log.append(line); };
        return HandleRequest(configPath(), request, parts);
    }

    QTemporaryDir dir;
    QList<ComposedMail> sent;
    QStringList log;
    bool serverDown = false;
    qint64 asked = -1; // the bytes of body the handler asked for; -1 when it read nothing
};

// The status code of a CGI response.
inline int StatusOf(const QByteArray& response)
{
    if (!response.startsWith("Status: "))
        return 0;
    return response.mid(8, 3).toInt();
}

// The header block of a message (up to the first empty line), lines unfolded.
inline QList<QByteArray> HeaderLines(const QByteArray& wire)
{
    const QByteArray head = wire.left(wire.indexOf("\r\n\r\n"));
    QList<QByteArray> lines;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !lines.isEmpty())
            lines.last() += l;
        else
            lines.append(l);
    }
    return lines;
}

} // namespace velmora::formmail::test
