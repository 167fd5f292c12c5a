#include "submissions/operator/OperatorFiles.h"

#include "profiles/StoreWriteError.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

void WriteOperatorFileOrFail(const QString& path, const LineList& lines)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !SaveLineList(path, lines))
        throw StoreWriteError(QStringLiteral("The file could not be written: %1").arg(path).toStdString());
}

} // namespace velmora
