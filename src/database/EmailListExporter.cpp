/*
 * Writes the result list of the last search to a file the user picks, either as an e-mail list or
 * as CSV, with the bytes built by RecordExport. The constructor attaches both handlers to the
 * registry and the destructor detaches them, so the registry is left with no handler pointing at a
 * destroyed exporter. Each command refuses an empty list before any dialog opens, then both share
 * Export to choose, check and write the file.
 */
#include "database/EmailListExporter.h"

#include "database/DatabasePorts.h"
#include "database/DatabaseState.h"
#include "database/DatabaseTexts.h"
#include "database/RecordExport.h"
#include "database/SaveFolderMemory.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "foundation/StoreFile.h"
#include "shell/core/ShellPicture.h"

#include <QFileInfo>

namespace velmora {

namespace T = DatabaseTexts;

EmailListExporter::EmailListExporter(const DatabaseState& state, CommandRegistry& commands, Ports ports)
    : state_(state), commands_(commands), ports_(ports)
{
    // Only the CSV command is added here, with caption and picture; actDBmain06 just receives a
    // handler.
    commands_.SetHandler(QStringLiteral("actDBmain06"), [this] { SaveEmailList(); });
    commands_.Add(QString::fromLatin1(CsvCommand), QStringLiteral("Save as CSV"), ShellPicture::Save, [this] { SaveCsv(); });
}

EmailListExporter::~EmailListExporter()
{
    commands_.SetHandler(QStringLiteral("actDBmain06"), {});
    commands_.SetHandler(QString::fromLatin1(CsvCommand), {});
}

void EmailListExporter::SaveEmailList()
{
    if (state_.ResultList.isEmpty()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::NoRecordsInList);
        return;
    }
    Export(T::EmailListName, T::TextFilter, RecordExport::EmailList(state_.ResultList), T::EmailListSaved);
}

void EmailListExporter::SaveCsv()
{
    if (state_.ResultList.isEmpty()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::NoRecordsInList);
        return;
    }
    Export(T::CsvName, T::CsvFilter, RecordExport::Csv(state_.ResultList), T::CsvSaved);
}

void EmailListExporter::Export(const QString& presetName, const QString& filter, const QByteArray& content,
                               const QString& done)
{
    SaveFolderMemory& folders = ApplicationSaveFolder();
    const QString path = ports_.files.ChooseSaveFile(folders.StartFolder(), presetName, filter);
    // A cancelled dialog gives an empty path. A relative path, or one whose folder is not an
    // existing directory, ends the command silently with no message.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return;
    // RememberFile runs before the write, so it is called even when the write then fails.
    folders.RememberFile(path);
    if (!ReplaceFileAtomically(path, content)) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::FileNotWritten + path);
        return;
    }
    (void)ports_.messages.GetAnswer(T::Info, T::Completed, done + path);
}

} // namespace velmora
