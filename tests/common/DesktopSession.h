#pragma once
// Keeps test programs away from the desktop session they may be started in: without this, a test
// run on a developer's desktop would put its passwords into that user's login keyring. Tests that
// need a keyring start a private one (PrivateKeyring.h).

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

namespace velmora::test {

inline void LeaveDesktopSession()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) {
        static QTemporaryDir own; // mode 0700, as a runtime folder must be
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own.path()));
    }
}

} // namespace velmora::test
