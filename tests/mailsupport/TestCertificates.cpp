/*
 * Builds the test certificate inside the constructor of a single function-local instance: openssl
 * makes a P-256 EC key and a two-day self-signed certificate in the instance's temporary folder,
 * and the certificate is then loaded back from that file. Any failure leaves certificate_ null and
 * error_ set, so isValid() is false.
 */
#include "mailsupport/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace velmora::test {

const TestCertificates& TestCertificates::instance()
{
    // Built on the first call only, and never retried, so a failed openssl run stays failed for
    // the whole program.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    QProcess openssl;
    // Merging the channels lets error_ carry both openssl's messages and its diagnostics.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), keyPath(),
                   QStringLiteral("-out"), certPath(), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        error_ = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return;
    }
    // The private key is left readable by its owner alone; the result of setting the permissions
    // is not checked.
    QFile::setPermissions(keyPath(), QFile::ReadOwner | QFile::WriteOwner);
    // If the file holds no certificate, the list is empty and only error_ is set.
    const auto certs = QSslCertificate::fromPath(certPath());
    if (certs.isEmpty())
        error_ = QStringLiteral("no certificate in ") + certPath();
    else
        certificate_ = certs.first();
}

} // namespace velmora::test
