#pragma once
// The user's data and config folders (XDG_DATA_HOME, XDG_CONFIG_HOME) in temporary folders of
// their own, under the program's name. A fixture takes it as its first base, so that the windows
// and controllers among its members are built with the folders already in place.

#include <QCoreApplication>
#include <QTemporaryDir>

namespace velmora::test {

struct TemporaryHomes {
    TemporaryHomes()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    }
    TemporaryHomes(const TemporaryHomes&) = delete;
    TemporaryHomes& operator=(const TemporaryHomes&) = delete;

    QTemporaryDir dataHome;
    QTemporaryDir configHome;
};

} // namespace velmora::test
