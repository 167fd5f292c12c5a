#pragma once
// Where a save dialog starts: the user's documents folder (the home folder when there is none),
// then the folder of the file last saved in this run (one value for the whole run, shared by
// every export).

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace velmora {

class SaveFolderMemory {
public:
    [[nodiscard]] QString StartFolder() const
    {
        if (!last_.isEmpty())
            return last_;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    }
    // Remembers the folder of the chosen file.
    void RememberFile(const QString& path) { last_ = QFileInfo(path).absolutePath(); }
    void Forget() { last_.clear(); }

private:
    QString last_;
};

// The one save-folder memory of the application.
[[nodiscard]] inline SaveFolderMemory& ApplicationSaveFolder()
{
    static SaveFolderMemory memory;
    return memory;
}

} // namespace velmora
