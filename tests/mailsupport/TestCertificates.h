#pragma once
// A self-signed EC certificate for localhost / 127.0.0.1, made once per test program with openssl
// in a temporary folder. Servers use the files; clients trust certificate() through their CA list.

#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class TestCertificates {
public:
    // The program's shared set, made on first use.
    static const TestCertificates& instance();

    [[nodiscard]] bool isValid() const { return !certificate_.isNull(); }
    [[nodiscard]] QString certPath() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    [[nodiscard]] QString keyPath() const { return dir_.filePath(QStringLiteral("key.pem")); }
    [[nodiscard]] const QSslCertificate& certificate() const { return certificate_; }
    // openssl's output when making the certificate failed.
    [[nodiscard]] const QString& error() const { return error_; }

    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

private:
    TestCertificates();

    QTemporaryDir dir_;
    QSslCertificate certificate_;
    QString error_;
};

} // namespace velmora::test
