#pragma once
// The demo profile, written into the program folder through the profile store exactly as a
// completed profile editing session writes it: the profile list and the application settings
// (the demo profile primary), the profile settings, the web form structure, the demo POP3 server
// and SMTP server as the defaults (passwords stored protected), and two reply templates, a plain
// text one with tags (the default) and an HTML one whose page lies in the demo folder.

#include <QString>

namespace velmora::demo {

struct DemoServers {
    int pop3Port = 0;
    QString pop3Login;
    QString pop3Password;
    int smtpPort = 0;
    QString smtpLogin;
    QString smtpPassword;
};

class DemoProfile {
public:
    static constexpr auto Name = "Spring workshops (demo)";
    static constexpr auto SenderEmail = "workshops@velmora-demo.example";

    // htmlPagePath: where the HTML template's page is written.
    DemoProfile(DemoServers servers, QString htmlPagePath);

    // Writes every file; false with error() when one cannot be written.
    [[nodiscard]] bool Write();
    // The profile's Id (made by Write).
    [[nodiscard]] const QString& Id() const { return id_; }
    [[nodiscard]] const QString& error() const { return error_; }

private:
    [[nodiscard]] bool WriteProgramFiles();
    [[nodiscard]] bool WriteServers();
    [[nodiscard]] bool WriteTemplates();
    [[nodiscard]] bool Fail(const QString& what);

    DemoServers servers_;
    QString htmlPagePath_;
    QString id_;
    QString error_;
};

} // namespace velmora::demo
