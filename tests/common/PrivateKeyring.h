#pragma once
// A real login keyring for tests: a private D-Bus session bus (dbus-daemon with a configuration of
// its own, so nothing is started by bus activation) and, on it, gnome-keyring-daemon with only its
// Secret Service, its login keyring made and unlocked with a password given on stdin. Everything
// lives in a temporary folder (HOME, XDG dirs, the bus socket) and both daemons end with the
// object. secret-tool, run against the same bus, looks into the keyring from outside.
//
// A program keeps one session bus connection for its whole run, so a test program uses one bus:
// SharedKeyring() starts it on first use and a test environment stops it at the end. With
// KeyringSession in scope the code under test finds that bus; with NoSessionBus it finds none.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velmora::test {

class PrivateKeyring {
public:
    // withKeyring false: the bus alone, with no Secret Service on it.
    explicit PrivateKeyring(bool withKeyring = true)
    {
        if (!root_.isValid() || !QDir(root_.path()).mkpath(QStringLiteral("home/.local/share"))
            || !QDir(root_.path()).mkpath(QStringLiteral("services")) || !QDir(root_.path()).mkpath(QStringLiteral("run"))) {
            failure_ = QStringLiteral("cannot make the temporary folders");
            return;
        }
        QFile::setPermissions(root_.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (StartBus() && withKeyring)
            (void)StartKeyring();
    }
    ~PrivateKeyring()
    {
        Stop(keyring_);
        Stop(bus_);
    }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Empty when both daemons run; otherwise what went wrong.
    [[nodiscard]] QString failure() const { return failure_; }
    [[nodiscard]] QByteArray address() const { return address_; }

    // The environment of a program that uses this bus and has no screen.
    [[nodiscard]] QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address_));
        env.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root_.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.filePath(QStringLiteral("run")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // secret-tool with these arguments and stdin; its stdout, or nothing when it failed.
    [[nodiscard]] std::optional<QByteArray> SecretTool(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("secret-tool"), arguments);
        if (!tool.waitForStarted(10000))
            return std::nullopt;
        tool.write(input);
        tool.waitForBytesWritten(10000);
        tool.closeWriteChannel();
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput();
    }

    // The secret of a Velmora item, looked up from outside the program.
    [[nodiscard]] std::optional<QByteArray> LookUp(const QString& id) const
    {
        return SecretTool({QStringLiteral("lookup"), QStringLiteral("xdg:schema"), QStringLiteral("org.velmora.Password"),
                           QStringLiteral("id"), id});
    }

    // Locks the login keyring; unlocking it again needs a prompt, so use a keyring of its own.
    // (The service's Lock method directly: "secret-tool lock" of libsecret 0.20 never returns.)
    [[nodiscard]] bool LockLoginKeyring() const
    {
        QProcess call;
        call.setProcessEnvironment(environment());
        call.start(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QStringLiteral("org.freedesktop.secrets"), QStringLiteral("--object-path"),
                    QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("--method"),
                    QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                    QStringLiteral("['/org/freedesktop/secrets/collection/login']")});
        return call.waitForFinished(30000) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0
            && call.readAllStandardOutput().contains("collection/login");
    }

private:
    bool StartBus()
    {
        const QString config = root_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        const QString text = QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
            "<servicedir>%2</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                                 .arg(root_.filePath(QStringLiteral("bus")), root_.filePath(QStringLiteral("services")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            failure_ = QStringLiteral("cannot write the bus configuration");
            return false;
        }
        file.close();
        bus_ = std::make_unique<QProcess>();
        bus_->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        while (bus_->waitForReadyRead(10000) && !bus_->canReadLine()) {
        }
        if (!bus_->canReadLine()) {
            failure_ = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(bus_->readAllStandardError());
            return false;
        }
        address_ = bus_->readLine().trimmed();
        return true;
    }

    bool StartKeyring()
    {
        keyring_ = std::make_unique<QProcess>();
        keyring_->setProcessEnvironment(environment());
        keyring_->setStandardOutputFile(QProcess::nullDevice());
        keyring_->start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                         QStringLiteral("--control-directory=") + root_.filePath(QStringLiteral("run/keyring"))});
        if (!keyring_->waitForStarted(10000)) {
            failure_ = QStringLiteral("gnome-keyring-daemon did not start");
            return false;
        }
        keyring_->write("test-login-password");
        keyring_->waitForBytesWritten(10000); // nothing else writes it: no event loop runs here
        keyring_->closeWriteChannel();
        // gdbus waits on the bus's own name-owner signal until the service is there.
        QProcess wait;
        wait.setProcessEnvironment(environment());
        wait.start(QStringLiteral("gdbus"), {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                                             QStringLiteral("20"), QStringLiteral("org.freedesktop.secrets")});
        if (!wait.waitForFinished(30000) || wait.exitCode() != 0) {
            failure_ = QStringLiteral("the Secret Service did not appear: %1 %2 (keyring %3 %4)")
                           .arg(QString::fromUtf8(wait.readAllStandardError()), wait.errorString())
                           .arg(int(keyring_->state()))
                           .arg(QString::fromUtf8(keyring_->readAllStandardError()));
            return false;
        }
        return true;
    }

    static void Stop(std::unique_ptr<QProcess>& process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(10000);
        }
    }

    QTemporaryDir root_;
    QString failure_;
    QByteArray address_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> keyring_;
};

// The test program's one keyring, started on first use and stopped when the tests end.
class SharedKeyringEnvironment : public ::testing::Environment {
public:
    static PrivateKeyring& Get()
    {
        if (!instance())
            instance() = std::make_unique<PrivateKeyring>();
        return *instance();
    }
    void TearDown() override { instance().reset(); }

private:
    static std::unique_ptr<PrivateKeyring>& instance()
    {
        static std::unique_ptr<PrivateKeyring> keyring;
        return keyring;
    }
};

inline ::testing::Environment* const SharedKeyringRegistration =
    ::testing::AddGlobalTestEnvironment(new SharedKeyringEnvironment);

inline PrivateKeyring& SharedKeyring()
{
    return SharedKeyringEnvironment::Get();
}

// Sets an environment variable for a scope (unsets it for a null value), then restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, value);
    }
    const char* name_;
    QByteArray old_;
};

// The code under test finds the shared keyring's bus and no screen, so no prompt can appear.
class KeyringSession {
public:
    KeyringSession() : bus_("DBUS_SESSION_BUS_ADDRESS", SharedKeyring().address()) {}
    [[nodiscard]] PrivateKeyring& keyring() const { return SharedKeyring(); }

private:
    ScopedVariable bus_;
    ScopedVariable display_{"DISPLAY", QByteArray()};
    ScopedVariable wayland_{"WAYLAND_DISPLAY", QByteArray()};
};

// The code under test finds no session bus at all.
class NoSessionBus {
    ScopedVariable bus_{"DBUS_SESSION_BUS_ADDRESS", QByteArray()};
};

} // namespace velmora::test
