#pragma once
// Helpers of the tests that make each counted store step fail in turn: putting the data folder
// back to its starting files, and comparing folders whose replies carry random Id letters.

#include "common/FolderSnapshot.h"

#include "foundation/RecordCodec.h"
#include "foundation/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace velmora::test {

using Files = QMap<QString, QByteArray>;

// Makes the folder hold exactly these files again (files not among them are removed).
inline void RestoreFolder(const QString& folder, const Files& files)
{
    const QDir root(folder);
    for (const QString& name : FolderSnapshot(folder).keys()) {
        if (!files.contains(name)) {
            ASSERT_TRUE(QFile::remove(root.filePath(name))) << name.toStdString();
        }
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(root.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << it.key().toStdString();
        ASSERT_EQ(file.write(it.value()), it.value().size());
    }
}

// The files with the three random letters of each reply Id in repltemp.vdb left out: a command
// that makes new replies writes other letters on every run.
inline Files WithoutRandomReplyIds(Files files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.key().endsWith(QLatin1String("/repltemp.vdb")))
            continue;
        LineList lines;
        for (const QString& line : QString::fromUtf8(it.value()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            RMailUnitOut reply = DecodeRecord<RMailUnitOut>(line);
            reply.Id.chop(3);
            lines.append(EncodeRecord(reply));
        }
        it.value() = lines.join(QLatin1String("\r\n")).toUtf8();
    }
    return files;
}

} // namespace velmora::test
