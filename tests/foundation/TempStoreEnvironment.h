#pragma once
// Points the user's data and config folders (XDG_DATA_HOME, XDG_CONFIG_HOME) at a fresh temporary
// folder for the lifetime of the object, so store and key files never touch the real home.

#include "QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

class TempStoreEnvironment {
public:
    TempStoreEnvironment()
        : m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        EXPECT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("data"));
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    }
    ~TempStoreEnvironment()
    {
        restore("XDG_DATA_HOME", m_oldData);
        restore("XDG_CONFIG_HOME", m_oldConfig);
    }
    TempStoreEnvironment(const TempStoreEnvironment&) = delete;
    TempStoreEnvironment& operator=(const TempStoreEnvironment&) = delete;

    QString root() const { return m_root.path(); }
    QString dataHome() const { return m_root.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_root.path() + QStringLiteral("/config"); }

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_root;
    QByteArray m_oldData, m_oldConfig;
};

// Bytes of a file, or a null array when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace velmora::test
