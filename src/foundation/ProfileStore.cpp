// The profile store: the program folder, profile folders and every store file.

#include "foundation/ProfileStore.h"

#include "foundation/PasswordVault.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreError.h"
#include "foundation/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

namespace velmora {
namespace {

// Appended to the generic data location by ProgramFolder, so changing it makes the program look in
// a different folder and leave existing profiles behind.
const QLatin1String DataFolderName("Velmora");

// Decodes each line, runs the three secret fields through ProtectPassword, and re-encodes a line
// only when a secret actually changed, so untouched lines keep their exact text. R must be a
// server kind with Password, OAuthClientSecret and OAuthRefreshToken members. A line too short to
// decode comes back as a cleared record whose secrets are empty, so it is also left as written.
template <class R>
std::optional<LineList> ProtectPasswords(const LineList& lines)
{
    LineList result = lines;
    for (QString& line : result) {
        try {
            R host = DecodeRecord<R>(line);
            bool changed = false;
            // The password and the sign-in's client secret and refresh token are kept alike: a
            // plain one is protected, one sealed with the key file moves into the keyring.
            for (QString R::*secret : {&R::Password, &R::OAuthClientSecret, &R::OAuthRefreshToken}) {
                QString& value = host.*secret;
                // An empty secret has nothing to protect, and a keyring reference is already in
                // its final form, so ProtectPassword is skipped for both.
                if (value.isEmpty() || IsKeyringReference(value))
                    continue;
                const QString stored = ProtectPassword(value);
                if (stored.isEmpty())
                    return std::nullopt; // the key is unusable: saving would lose the secret
                // An enc1 text comes back unchanged when no keyring answers; the line then needs
                // no re-encoding for it.
                if (stored == value)
                    continue;
                value = stored;
                changed = true;
            }
            if (changed)
                line = EncodeRecord(host);
        } catch (const ConversionError&) {
            // a line that cannot be read is written back as it was
        }
    }
    return result;
}

// The id check runs before any path is built, so an empty id or one holding '/' never reaches
// SaveLineList; a failed write (such as a missing folder) comes back as false.
bool SaveProfileFile(const QString& profileId, const QString& fileName, const LineList& lines)
{
    return IsUsableProfileId(profileId) && SaveLineList(ProfileFilePath(profileId, fileName), lines);
}

// These are the only files scanned for keyring references, both when deciding what to forget and
// when deciding what must be kept.
const QLatin1String ServerFiles[] = {StoreFileName::Pop3, StoreFileName::Smtp};

// The keyring references a server file holds. A file that cannot be read gives none: its items
// are then kept, never removed by mistake.
QStringList ReferencesOfFile(const QString& path)
{
    try {
        // The lines are joined so KeyringReferencesIn scans the whole file as one text.
        return KeyringReferencesIn(LoadLineList(path).join(u'\n'));
    } catch (const StoreReadError&) {
        return {};
    }
}

// References of both files are simply concatenated, so one that appears in both files is listed
// twice.
QStringList ReferencesOfProfile(const QString& profileId)
{
    QStringList references;
    for (const QLatin1String name : ServerFiles)
        references += ReferencesOfFile(ProfileFilePath(profileId, name));
    return references;
}

// Every keyring reference in the server files of every profile folder; nothing when one of those
// files cannot be read, since an item it may refer to must then be kept.
std::optional<QSet<QString>> ReferencesOfAllProfiles()
{
    QSet<QString> references;
    const QDir program(ProgramFolder());
    const QStringList folders =
        program.entryList({StoreFileName::ProfileFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& folder : folders) {
        for (const QLatin1String name : ServerFiles) {
            try {
                const LineList lines = LoadLineList(JoinPath(program.filePath(folder), name));
                for (const QString& reference : KeyringReferencesIn(lines.join(u'\n')))
                    references.insert(reference);
            } catch (const StoreReadError&) {
                // One unreadable file makes the whole answer unknown; callers then forget nothing
                // rather than remove an item that file may still use.
                return std::nullopt;
            }
        }
    }
    return references;
}

// Replaces a server file with lines whose passwords are protected (stored, made from lines), then
// lets go of the keyring items that the former content referred to and no profile refers to any
// more. When the file cannot be written, the items made for it just now go again, unless the file
// names them after all (a write that failed after its rename).
bool SaveServerFile(const QString& profileId, const QString& fileName, const LineList& lines,
                    const std::optional<LineList>& stored)
{
    // A missing stored value means a secret could not be protected; returning before any write
    // leaves the old file and its keyring items as they were.
    if (!stored || !IsUsableProfileId(profileId))
        return false;
    const QString path = ProfileFilePath(profileId, fileName);
    // Read before the write, because afterwards the file names only the new references.
    const QStringList before = ReferencesOfFile(path);
    if (!SaveProfileFile(profileId, fileName, *stored)) {
        // given holds references the caller already had, which must survive; named holds what the
        // file contains after the failed write.
        const QStringList given = KeyringReferencesIn(lines.join(u'\n'));
        const QStringList named = ReferencesOfFile(path);
        // Only references made by this save are dropped. Example: lines hold kr1:A, stored holds
        // kr1:A and a new kr1:B; the write fails and the file still has its old content, so only
        // kr1:B is forgotten.
        for (const QString& reference : KeyringReferencesIn(stored->join(u'\n'))) {
            if (!given.contains(reference) && !named.contains(reference))
                ForgetPassword(reference);
        }
        return false;
    }
    // Runs only after a successful write, so the scan of all profiles sees the new content and
    // keeps every reference still named anywhere.
    ForgetUnreferencedPasswords(before);
    return true;
}

} // namespace

QString SuppliedFolder()
{
    // Resolved relative to the executable; cleanPath folds the '..' into a plain path.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora"));
}

// The user's files are never overwritten: only missing files are copied.
void SeedFolder(const QString& suppliedFolder, const QString& dataFolder)
{
    const QDir source(suppliedFolder);
    // An empty path or a missing folder simply means there is nothing to seed.
    if (suppliedFolder.isEmpty() || !source.exists())
        return;
    // Walks the whole tree, hidden files included; only files are listed, so sub-folders come into
    // being only through mkpath for their files.
    QDirIterator it(source.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = JoinPath(dataFolder, source.relativeFilePath(from));
        // An existing target is skipped, which is what keeps the user's edited copies.
        if (QFileInfo::exists(target))
            continue;
        // mkpath rebuilds the sub-folder layout. A failed copy is ignored and leaves the file
        // missing, so the next run of SeedFolder tries it again.
        QDir().mkpath(QFileInfo(target).absolutePath());
        (void)QFile::copy(from, target);
    }
}

QString ProgramFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    folder = JoinPath(folder, DataFolderName) + u'/';
    // The mutex guards prepared across threads. The path itself is recomputed on every call, so a
    // changed data location is picked up.
    static std::mutex mutex;
    static QString prepared;
    const std::lock_guard lock(mutex);
    // Seeding runs on the first call, whenever the location changes, and when the folder was
    // deleted in the meantime; otherwise a call costs only the isDir check.
    if (prepared != folder || !QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        SeedFolder(SuppliedFolder(), folder);
        prepared = folder;
    }
    return folder;
}

QString ProfileFolder(const QString& profileId)
{
    return JoinPath(ProgramFolder(), StoreFileName::ProfileFolderPrefix + profileId);
}

QString ProgramFilePath(const QString& fileName)
{
    return JoinPath(ProgramFolder(), fileName);
}

QString ProfileFilePath(const QString& profileId, const QString& fileName)
{
    return JoinPath(ProfileFolder(profileId), fileName);
}

bool IsUsableProfileId(const QString& profileId)
{
    // Rejecting '/' keeps the folder 'pro'+id directly inside the program folder; an id such as
    // '..' only yields the folder 'pro..'. A NUL is also rejected.
    return !profileId.isEmpty() && !profileId.contains(u'/') && !profileId.contains(QChar(0));
}

bool EnsureProfileFolder(const QString& profileId)
{
    // mkpath also returns true for a folder that already exists, so repeated calls are fine.
    return IsUsableProfileId(profileId) && QDir().mkpath(ProfileFolder(profileId));
}

void EnsureProfileFolderOrThrow(const QString& profileId)
{
    if (!EnsureProfileFolder(profileId))
        throw StoreWriteError(QStringLiteral("The folder of the profile could not be created: %1")
                                  .arg(ProfileFolder(profileId))
                                  .toStdString());
}

bool ProfileFolderExists(const QString& profileId)
{
    return IsUsableProfileId(profileId) && QFileInfo(ProfileFolder(profileId)).isDir();
}

bool DeleteProfileStore(const QString& profileId)
{
    if (!IsUsableProfileId(profileId))
        return false;
    QDir folder(ProfileFolder(profileId));
    // A missing folder counts as deleted, so a second delete also returns true.
    if (!folder.exists())
        return true;
    // References are read while the files still exist; once they are removed, the all-profile scan
    // in ForgetUnreferencedPasswords sees only the other profiles.
    const QStringList references = ReferencesOfProfile(profileId);
    // Only files directly inside the folder are removed; a sub-folder makes rmdir fail and the
    // result false, yet the keyring cleanup below still runs.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files)
        (void)folder.remove(name);
    const bool removed = QDir().rmdir(folder.absolutePath());
    ForgetUnreferencedPasswords(references); // only what no file of another profile still names
    return removed;
}

SettingsList LoadAppSettings() { return SettingsList::Load(ProgramFilePath(StoreFileName::GeneralSet)); }
bool SaveAppSettings(const SettingsList& settings) { return settings.Save(ProgramFilePath(StoreFileName::GeneralSet)); }
LineList LoadProfileList() { return LoadLineList(ProgramFilePath(StoreFileName::ProfileList)); }
bool SaveProfileList(const LineList& lines) { return SaveLineList(ProgramFilePath(StoreFileName::ProfileList), lines); }

SettingsList LoadProfileSettings(const QString& profileId)
{
    // Reads the lines through LoadLineList and wraps them, unlike LoadAppSettings, which uses
    // SettingsList::Load.
    return SettingsList(LoadLineList(ProfileFilePath(profileId, StoreFileName::GeneralSet)));
}

bool SaveProfileSettings(const QString& profileId, const SettingsList& settings)
{
    // Goes through SaveProfileFile, so an unusable id gives false without touching any file.
    return SaveProfileFile(profileId, StoreFileName::GeneralSet, settings.lines());
}

LineList LoadFormStruct(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::FormStruct)); }
bool SaveFormStruct(const QString& id, const LineList& lines) { return SaveProfileFile(id, StoreFileName::FormStruct, lines); }
LineList LoadPop3List(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::Pop3)); }
LineList LoadSmtpList(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::Smtp)); }

bool SavePop3List(const QString& id, const LineList& lines)
{
    // Protection runs first so that, on failure, SaveServerFile can tell new keyring items from
    // those the caller passed in.
    return SaveServerFile(id, StoreFileName::Pop3, lines, ProtectPop3Passwords(lines));
}

bool SaveSmtpList(const QString& id, const LineList& lines)
{
    return SaveServerFile(id, StoreFileName::Smtp, lines, ProtectSmtpPasswords(lines));
}

QStringList KeyringReferencesOfProfile(const QString& profileId)
{
    return IsUsableProfileId(profileId) ? ReferencesOfProfile(profileId) : QStringList{};
}

void ForgetUnreferencedPasswords(const QStringList& references)
{
    // With nothing to check, the scan of every profile's files is skipped.
    if (references.isEmpty())
        return;
    const std::optional<QSet<QString>> kept = ReferencesOfAllProfiles();
    // The keep set is unknown, so nothing is removed.
    if (!kept)
        return;
    // Example: kr1:X was dropped from profile A's pop3.vdb but is still in profile B's smtp.vdb,
    // so it stays; an X named nowhere is forgotten.
    for (const QString& reference : references) {
        if (!kept->contains(reference))
            ForgetPassword(reference);
    }
}

LineList LoadReplyTemplates(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::ReplyTemplates)); }
bool SaveReplyTemplates(const QString& id, const LineList& lines) { return SaveProfileFile(id, StoreFileName::ReplyTemplates, lines); }
LineList LoadSubmissions(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::SubmTemp)); }
bool SaveSubmissions(const QString& id, const LineList& lines) { return SaveProfileFile(id, StoreFileName::SubmTemp, lines); }
LineList LoadReplies(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::ReplTemp)); }
bool SaveReplies(const QString& id, const LineList& lines) { return SaveProfileFile(id, StoreFileName::ReplTemp, lines); }
LineList LoadDatabase(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::DbMain)); }
bool SaveDatabase(const QString& id, const LineList& lines) { return SaveProfileFile(id, StoreFileName::DbMain, lines); }
LineList LoadKeptSubmissions(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::SubmPerm)); }
LineList LoadKeptReplies(const QString& id) { return LoadLineList(ProfileFilePath(id, StoreFileName::ReplPerm)); }

bool AppendKeptSubmission(const QString& id, const RMailUnitIn& submission)
{
    // Adds one line instead of rewriting the file; the id is checked first, as in SaveProfileFile.
    return IsUsableProfileId(id) && AppendLine(ProfileFilePath(id, StoreFileName::SubmPerm), EncodeRecord(submission));
}

bool AppendKeptReply(const QString& id, const RMailUnitOut& reply)
{
    return IsUsableProfileId(id) && AppendLine(ProfileFilePath(id, StoreFileName::ReplPerm), EncodeRecord(reply));
}

// The two server kinds share one routine through their record types.
std::optional<LineList> ProtectPop3Passwords(const LineList& lines) { return ProtectPasswords<RPOP3Host>(lines); }
std::optional<LineList> ProtectSmtpPasswords(const LineList& lines) { return ProtectPasswords<RSMTPHost>(lines); }

} // namespace velmora
