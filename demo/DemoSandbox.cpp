#include "DemoSandbox.h"

#include "DemoMailbox.h"
#include "DemoProfile.h"

#include "foundation/ProfileStore.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace velmora::demo {
namespace {

bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.close();
    return QFile::rename(file.fileName(), path);
}

} // namespace

DemoSandbox::DemoSandbox(QString root) : root_(QDir(root).absolutePath()) {}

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

bool DemoSandbox::prepareFolders()
{
    for (const QString& folder : {root_, dataHome(), configHome(), sentMailFolder(), root_ + QStringLiteral("/cache")}) {
        if (!QDir().mkpath(folder)) {
            error_ = QStringLiteral("cannot make the folder %1").arg(folder);
            return false;
        }
    }
    QFile::setPermissions(root_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // From here on the profile store of this process works in the demo folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root_ + QStringLiteral("/cache")));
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
    const QList<test::ReceivedSmtpMessage> messages = smtp_ ? smtp_->messages() : QList<test::ReceivedSmtpMessage>();
    int written = 0;
    for (; collected_ < messages.size(); ++collected_) {
        const QString path = QDir(sentMailFolder()).filePath(QStringLiteral("%1.eml").arg(collected_ + 1, 6, 10, QLatin1Char('0')));
        if (!WriteBytes(path, messages.at(collected_).raw))
            break;
        ++written;
    }
    return written;
}

QProcessEnvironment DemoSandbox::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root_ + QStringLiteral("/cache"));
    QuietBrowserEngine(env);
    return env;
}

void DemoSandbox::QuietBrowserEngine(QProcessEnvironment& env)
{
    if (env.value(QStringLiteral("VELMORA_DEMO_VERBOSE")) == QLatin1String("1"))
        return;
    if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.webengine*=false;js=false"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-logging --log-level=3"));
}

} // namespace velmora::demo
