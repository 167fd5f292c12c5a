#include "submissions/operator/OperatorFiles.h"

#include "profiles/StoreWriteError.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

bool WriteOperatorFile(const QString& path, const LineList& lines)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && SaveLineList(path, lines);
}

void WriteOperatorFileOrFail(const QString& path, const LineList& lines)
{
    if (!WriteOperatorFile(path, lines))
        FailWritingOperatorFile(path);
}

void FailWritingOperatorFile(const QString& path)
{
    throw StoreWriteError(QStringLiteral("The file could not be written: %1").arg(path).toStdString());
}

} // namespace velmora
