/*
 * Builds a self-contained demo environment under one root folder. start() runs in a strict order:
 * prepareFolders makes the folders and points this process's XDG variables into them before
 * anything touches the profile store. startServers then launches the POP3 and SMTP fixtures, the
 * profile is written with their ports, and seedMailbox loads the demo messages. serveForm needs
 * start() to have run first, because it uses pop3_ and profileId_. A step that fails leaves its
 * reason in error_.
 */
#include "DemoSandbox.h"

#include "DemoMailbox.h"
#include "DemoProfile.h"

#include "foundation/ProfileStore.h"
#include "foundation/StoreFile.h"
#include "foundation/TextUtils.h"
#include "webform/WebFormGenerator.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace velmora::demo {
namespace {

// Writes to a ".part" file and renames it into place, so a reader of path never sees a
// half-written file.
bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return QFile::rename(file.fileName(), path);
}

const char* const kThanksPage =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Thank you</title></head>\n"
    "<body style=\"font: 16px/1.5 system-ui, sans-serif; max-width: 34rem; margin: 2rem auto\">\n"
    "<h1>Thank you</h1>\n<p>Your form was sent. In Velmora, press <b>Receive submissions</b> to see it arrive.</p>\n"
    "<p><a href=\"webform.htm\">Fill in another form</a></p>\n</body></html>\n";

} // namespace

DemoSandbox::DemoSandbox(QString root) : root_(QDir(root).absolutePath()) {}

// Members are destroyed in reverse order of declaration: web_ first, then formSmtp_, smtp_ and
// pop3_.
DemoSandbox::~DemoSandbox() = default; // the servers stop with their fixtures

QString DemoSandbox::unavailableReason()
{
    return test::DovecotServer::unavailableReason();
}

QString DemoSandbox::dataHome() const
{
    return root_ + QStringLiteral("/data");
}

QString DemoSandbox::configHome() const
{
    return root_ + QStringLiteral("/config");
}

QString DemoSandbox::sentMailFolder() const
{
    return root_ + QStringLiteral("/sent-mail");
}

QString DemoSandbox::htmlPagePath() const
{
    return root_ + QStringLiteral("/pages/programme-and-directions.htm");
}

bool DemoSandbox::start()
{
    if (!prepareFolders() || !startServers())
        return false;
    // The profile gets the POP3 server's plain port but the SMTP server's STARTTLS port.
    DemoProfile profile({pop3_->plainPort(), test::DovecotServer::login(), test::DovecotServer::password(),
                         smtp_->startTlsPort(), smtpLogin(), smtpPassword()},
                        htmlPagePath());
    if (!profile.Write()) {
        error_ = profile.error();
        return false;
    }
    profileId_ = profile.Id();
    return seedMailbox();
}

QString DemoSandbox::formHandlerConfigPath() const
{
    return root_ + QStringLiteral("/formmail.conf");
}

bool DemoSandbox::serveForm(const QString& handlerProgram)
{
    // The web server fixture is checked before anything starts, so when it is missing no extra
    // SMTP server is left running.
    if (const QString reason = test::LighttpdServer::unavailableReason(); !reason.isEmpty()) {
        error_ = reason;
        return false;
    }
    // The form server logs in as "forms" with a random 16-letter password, and it hands each
    // message it receives to the POP3 mailbox folder.
    formSmtp_ = std::make_unique<test::SmtpServer>(QStringLiteral("forms"), RandomLetters(16));
    formSmtp_->deliverInto(pop3_->mailboxFolder());
    if (!formSmtp_->start()) {
        error_ = QStringLiteral("the web site's SMTP server did not start: ") + formSmtp_->error();
        return false;
    }
    web_ = std::make_unique<test::LighttpdServer>(
        handlerProgram, QMap<QString, QString>{{QStringLiteral("VELMORA_FORMMAIL_CONFIG"), formHandlerConfigPath()}});
    if (!web_->start()) {
        error_ = QStringLiteral("the web server did not start: ") + web_->error();
        return false;
    }
    if (!writeFormPages())
        return false;
    // formUrl_ is set only after every step has succeeded, so it stays empty otherwise.
    formUrl_ = web_->baseUrl() + QStringLiteral("/webform.htm");
    return true;
}

// The handler's configuration (the profile's form, mailed through the web site's SMTP server to
// the demo mailbox), the generated form and the page the visitor returns to.
bool DemoSandbox::writeFormPages()
{
    const QString thanks = web_->baseUrl() + QStringLiteral("/thanks.html");
    // The chained arg calls fill %1 to %3 with the profile Id, the recipient and the thanks page,
    // then %4 with the form server's port and %5 with the spool folder.
    const QByteArray config = QStringLiteral(
        "; the demo form; the handler reads this file for every request\n"
        "[form %1]\nrecipient = %2\nsender = forms@velmora-demo.example\nreturn = %3\n"
        "[smtp]\nhost = 127.0.0.1\nport = %4\nsecurity = none\n"
        "[limits]\nmax_request_bytes = 65536\nper_address_per_hour = 100\nspool = %5\n")
        .arg(profileId_, test::DovecotServer::login() + QStringLiteral("@velmora-demo.example"), thanks)
        .arg(formSmtp_->plainAuthPort())
        .arg(root_ + QStringLiteral("/spool"))
        .toUtf8();
    WebFormContent content;
    content.formStructure = LoadFormStruct(profileId_);
    content.recipient = test::DovecotServer::login() + QStringLiteral("@velmora-demo.example");
    content.profileId = profileId_;
    content.title = QStringLiteral("Spring workshops: sign-up");
    content.returnUrl = thanks;
    const std::optional<QString> page =
        WebFormGenerator::Generate(ReadWholeFile(ProgramFilePath(StoreFileName::WebFormTemplate)), content);
    const QString www = web_->documentRoot();
    // Nothing is written when the form cannot be generated, and the chain stops at the first write
    // that fails; the handler configuration is limited to owner read and write.
    if (!page || !WriteBytes(formHandlerConfigPath(), config)
        || !QFile::setPermissions(formHandlerConfigPath(), QFile::ReadOwner | QFile::WriteOwner)
        || !WriteBytes(www + QStringLiteral("/webform.htm"), page->toUtf8())
        || !WriteBytes(www + QStringLiteral("/thanks.html"), kThanksPage)) {
        error_ = QStringLiteral("cannot write the demo form's pages");
        return false;
    }
    return true;
}

bool DemoSandbox::prepareFolders()
{
    for (const QString& folder : {root_, dataHome(), configHome(), sentMailFolder(), root_ + QStringLiteral("/cache")}) {
        if (!QDir().mkpath(folder)) {
            error_ = QStringLiteral("cannot make the folder %1").arg(folder);
            return false;
        }
    }
    // The root folder is opened to its owner only.
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // From here on the profile store of this process works in the demo folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root_ + QStringLiteral("/cache")));
    // Checks that the program folder now lies under dataHome, which shows that the variables took
    // effect in this process.
    if (!ProgramFolder().startsWith(dataHome())) {
        error_ = QStringLiteral("the data folder did not follow XDG_DATA_HOME");
        return false;
    }
    return true;
}

bool DemoSandbox::startServers()
{
    pop3_ = std::make_unique<test::DovecotServer>();
    if (!pop3_->start()) {
        error_ = QStringLiteral("the POP3 server did not start: ") + pop3_->error();
        return false;
    }
    smtp_ = std::make_unique<test::SmtpServer>(smtpLogin(), smtpPassword());
    if (!smtp_->start()) {
        error_ = QStringLiteral("the SMTP server did not start: ") + smtp_->error();
        return false;
    }
    return true;
}

bool DemoSandbox::seedMailbox()
{
    try {
        // The newest message is dated ten minutes (600 s) before now, and the messages are added
        // in order of arrival.
        const DemoMailbox mailbox(profileId_, QDateTime::currentDateTime().addSecs(-600));
        for (const QByteArray& raw : mailbox.Messages()) {
            if (!pop3_->addMessage(raw)) {
                error_ = QStringLiteral("cannot put a message into the demo mailbox");
                return false;
            }
        }
        return true;
    } catch (const std::runtime_error& e) { // a text the charset cannot hold
        error_ = QString::fromUtf8(e.what());
        return false;
    }
}

int DemoSandbox::collectSentMail()
{
    // Before start() there is no SMTP server, and nothing is collected.
    const QList<test::ReceivedSmtpMessage> messages = smtp_ ? smtp_->messages() : QList<test::ReceivedSmtpMessage>();
    int written = 0;
    for (; collected_ < messages.size(); ++collected_) {
        // Files are numbered from collected_ + 1 with six zero-padded digits, so the third message
        // received becomes 000003.eml.
        const QString path = QDir(sentMailFolder()).filePath(QStringLiteral("%1.eml").arg(collected_ + 1, 6, 10, QLatin1Char('0')));
        // On a failed write the loop stops without advancing collected_, so the next call tries
        // that message again.
        if (!WriteBytes(path, messages.at(collected_).raw))
            break;
        ++written;
    }
    return written;
}

QProcessEnvironment DemoSandbox::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These are the same three folders that prepareFolders sets for this process, so the program
    // reads the demo profile and not the user's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root_ + QStringLiteral("/cache"));
    QuietBrowserEngine(env);
    return env;
}

void DemoSandbox::QuietBrowserEngine(QProcessEnvironment& env)
{
    // Only the exact value "1" keeps the logging.
    if (env.value(QStringLiteral("VELMORA_DEMO_VERBOSE")) == QLatin1String("1"))
        return;
    if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webengine*=false;js=false"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-logging --log-level=3"));
}

} // namespace velmora::demo
