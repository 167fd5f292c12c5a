/*
 * Wraps the chooser so that a caller gets a path only when one was picked, is not blank and names
 * an existing regular file.
 */
#include "composer/FileChooserPort.h"

#include <QFileInfo>

namespace velmora {

std::optional<QString> ChooseExistingFile(FileChooserPort& chooser, const QString& filter)
{
    const std::optional<QString> path = chooser.ChooseFile(filter);
    if (!path || path->trimmed().isEmpty() || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

} // namespace velmora
