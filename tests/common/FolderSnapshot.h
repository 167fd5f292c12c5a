#pragma once
// Every file below a folder with its bytes, by path relative to that folder: taken before and
// after a command to show that it wrote nothing, or exactly what it wrote.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

namespace velmora::test {

[[nodiscard]] inline QMap<QString, QByteArray> FolderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(root.relativeFilePath(path), file.readAll());
    }
    return files;
}

} // namespace velmora::test
