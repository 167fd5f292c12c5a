#pragma once
// Everything the demo needs besides the program, in one folder of its own: a real Dovecot POP3
// server seeded with the demo mailbox, a real aiosmtpd SMTP server (the same fixtures the mail tests
// use), the demo profile in a data folder of its own, and a folder where each message the SMTP
// server receives is kept as an .eml file. The user's own data and settings are never touched:
// start() points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME of this process into the folder,
// and programEnvironment() does the same for the program.
//
// serveForm() also publishes the demo profile's web form: lighttpd on a loopback port serves the
// webform.htm that "Create submission form" makes and runs the form handler (velmora-formmail),
// which mails each form through an SMTP server of its own that delivers into the Dovecot mailbox,
// so a form filled in a browser arrives with the next "Receive submissions".

#include "mailsupport/DovecotServer.h"
#include "mailsupport/LighttpdServer.h"
#include "mailsupport/SmtpServer.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace velmora::demo {

class DemoSandbox {
public:
    // root: the demo folder; made when missing.
    explicit DemoSandbox(QString root);
    ~DemoSandbox();
    DemoSandbox(const DemoSandbox&) = delete;
    DemoSandbox& operator=(const DemoSandbox&) = delete;

    // Why the demo cannot run on this machine (the mail servers cannot start), or empty.
    [[nodiscard]] static QString unavailableReason();

    // Starts both servers, seeds the mailbox and writes the profile. False with error().
    [[nodiscard]] bool start();
    [[nodiscard]] const QString& error() const { return error_; }

    // After start(): serves the demo form through handlerProgram (velmora-formmail). False with
    // error() when it cannot (no lighttpd); the rest of the demo works without it.
    [[nodiscard]] bool serveForm(const QString& handlerProgram);
    // The address of the served form, empty before serveForm() succeeded.
    [[nodiscard]] const QString& formUrl() const { return formUrl_; }
    [[nodiscard]] QString formHandlerConfigPath() const;

    [[nodiscard]] const QString& profileId() const { return profileId_; }
    [[nodiscard]] QString dataHome() const;
    [[nodiscard]] QString configHome() const;
    [[nodiscard]] QString sentMailFolder() const;
    [[nodiscard]] QString htmlPagePath() const;
    [[nodiscard]] test::DovecotServer& pop3Server() { return *pop3_; }
    [[nodiscard]] test::SmtpServer& smtpServer() { return *smtp_; }
    [[nodiscard]] static QString smtpLogin() { return QStringLiteral("workshops"); }
    [[nodiscard]] static QString smtpPassword() { return QStringLiteral("Demo-0utbox"); }

    // Writes each message the SMTP server received since the last call to sentMailFolder() as
    // NNNNNN.eml (its raw text as received); the number of files written.
    int collectSentMail();
    // The system environment with the XDG folders pointing into the demo folder, and the browser
    // engine quiet (QuietBrowserEngine).
    [[nodiscard]] QProcessEnvironment programEnvironment() const;

    // Turns off the browser engine's own logging (Qt's qt.webengine* categories, the pages' script
    // console and Chromium's log), which would otherwise fill the demo's terminal whenever a page
    // is shown. A variable the user has set is left alone, and VELMORA_DEMO_VERBOSE=1 keeps all.
    static void QuietBrowserEngine(QProcessEnvironment& env);

private:
    [[nodiscard]] bool prepareFolders();
    [[nodiscard]] bool startServers();
    [[nodiscard]] bool seedMailbox();
    [[nodiscard]] bool writeFormPages();

    QString root_;
    std::unique_ptr<test::DovecotServer> pop3_;
    std::unique_ptr<test::SmtpServer> smtp_;
    std::unique_ptr<test::SmtpServer> formSmtp_; // the web site's mail server: delivers into the mailbox
    std::unique_ptr<test::LighttpdServer> web_;
    QString formUrl_;
    QString profileId_;
    QString error_;
    int collected_ = 0;
};

} // namespace velmora::demo
