#pragma once
// Where the store lives and how each of its files is read and written.
//
// The program folder is the per-user data folder (~/.local/share/Velmora, following
// XDG_DATA_HOME). It is created on first use and seeded with the read-only files the program ships
// (webformtmpl.htm, usermanual.htm, help pages) from <program dir>/../share/velmora; files already
// in the data folder are never overwritten. Each profile has a folder "pro" + id inside it.
//
// Loading a missing file gives an empty list; saving replaces the whole file atomically and
// reports failure (for example when the folder does not exist) by its result.

#include "foundation/RecordKinds.h"
#include "foundation/SettingsList.h"
#include "foundation/StoreFile.h"

#include <QLatin1String>
#include <QString>

#include <optional>

namespace velmora {

// File names of the store (all lower case).
namespace StoreFileName {
inline constexpr QLatin1String GeneralSet{"generalset.vdb"};   // program and profile settings
inline constexpr QLatin1String ProfileList{"profilelist.vdb"}; // RProfileUnit lines
inline constexpr QLatin1String FormStruct{"fstruct.vdb"};      // RFormStructUnit lines
inline constexpr QLatin1String Pop3{"pop3.vdb"};               // RPOP3Host lines
inline constexpr QLatin1String Smtp{"smtp.vdb"};               // RSMTPHost lines
inline constexpr QLatin1String ReplyTemplates{"rtlist.vdb"};   // RReplyUnit lines
inline constexpr QLatin1String SubmTemp{"submtemp.vdb"};       // RMailUnitIn: not yet handled
inline constexpr QLatin1String SubmPerm{"submperm.vdb"};       // RMailUnitIn: kept (appended)
inline constexpr QLatin1String ReplTemp{"repltemp.vdb"};       // RMailUnitOut: not yet sent
inline constexpr QLatin1String ReplPerm{"replperm.vdb"};       // RMailUnitOut: kept (appended)
inline constexpr QLatin1String DbMain{"dbmain.vdb"};           // RDatabaseUnit lines
inline constexpr QLatin1String WebFormTemplate{"webformtmpl.htm"};
inline constexpr QLatin1String WebForm{"webform.htm"};
inline constexpr QLatin1String UserManual{"usermanual.htm"};
inline constexpr QLatin1String HelpFile{"vlx.hlp"};
inline constexpr QLatin1String ProfileFolderPrefix{"pro"};
} // namespace StoreFileName

// Names in the settings files.
namespace SettingName {
inline constexpr QLatin1String IniWidth{"IniWidth"};
inline constexpr QLatin1String IniHeight{"IniHeight"};
inline constexpr QLatin1String ProDefault{"ProDefault"};
inline constexpr QLatin1String DelOrder{"DelOrder"};
inline constexpr QLatin1String KeepInput{"KeepInput"};
inline constexpr QLatin1String KeepOutput{"KeepOutput"};
} // namespace SettingName

// The program's data folder with a trailing "/", created and seeded on first use.
[[nodiscard]] QString ProgramFolder();
// The folder of the read-only files the program ships: <program dir>/../share/velmora.
[[nodiscard]] QString SuppliedFolder();
// Copies every file below suppliedFolder that dataFolder does not hold yet (sub-folders too).
void SeedFolder(const QString& suppliedFolder, const QString& dataFolder);
// JoinPath(ProgramFolder(), "pro" + id); not created here.
[[nodiscard]] QString ProfileFolder(const QString& profileId);
// Path of a store file of the program folder / of a profile folder.
[[nodiscard]] QString ProgramFilePath(const QString& fileName);
[[nodiscard]] QString ProfileFilePath(const QString& profileId, const QString& fileName);

// True for an id that names a folder directly inside the program folder (not empty, no "/").
[[nodiscard]] bool IsUsableProfileId(const QString& profileId);
// Creates the profile folder when missing; false when it cannot be made or the id is unusable.
[[nodiscard]] bool EnsureProfileFolder(const QString& profileId);
// EnsureProfileFolder, or StoreWriteError ("The folder of the profile could not be created: …").
void EnsureProfileFolderOrThrow(const QString& profileId);
[[nodiscard]] bool ProfileFolderExists(const QString& profileId);
// Deletes every file directly inside the profile folder, then the folder, and then the keyring
// items of its server passwords that no other profile refers to. False when the folder
// cannot be removed (a sub-folder or an undeletable file remains) or the id is unusable; true when
// the folder is gone (also when it never existed).
[[nodiscard]] bool DeleteProfileStore(const QString& profileId);

// Program folder files.
[[nodiscard]] SettingsList LoadAppSettings();
[[nodiscard]] bool SaveAppSettings(const SettingsList& settings);
[[nodiscard]] LineList LoadProfileList();                       // RProfileUnit lines
[[nodiscard]] bool SaveProfileList(const LineList& lines);

// Profile folder files (lines are decoded with DecodeRecord of the kind named).
[[nodiscard]] SettingsList LoadProfileSettings(const QString& profileId);
[[nodiscard]] bool SaveProfileSettings(const QString& profileId, const SettingsList& settings);
[[nodiscard]] LineList LoadFormStruct(const QString& profileId); // RFormStructUnit
[[nodiscard]] bool SaveFormStruct(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadPop3List(const QString& profileId);   // RPOP3Host
// Plain passwords (and the sign-in secrets) are stored protected (ProtectPassword); malformed lines
// are written unchanged. Nothing is written (false) when a password cannot be protected. Once the
// file is written, the keyring items its former content referred to and no profile's server file
// names any more are removed (ForgetUnreferencedPasswords); the same holds for smtp.vdb.
[[nodiscard]] bool SavePop3List(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadSmtpList(const QString& profileId);   // RSMTPHost
[[nodiscard]] bool SaveSmtpList(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadReplyTemplates(const QString& profileId); // RReplyUnit
[[nodiscard]] bool SaveReplyTemplates(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadSubmissions(const QString& profileId); // RMailUnitIn (submtemp.vdb)
[[nodiscard]] bool SaveSubmissions(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadReplies(const QString& profileId);     // RMailUnitOut (repltemp.vdb)
[[nodiscard]] bool SaveReplies(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadDatabase(const QString& profileId);    // RDatabaseUnit (dbmain.vdb)
[[nodiscard]] bool SaveDatabase(const QString& profileId, const LineList& lines);
[[nodiscard]] LineList LoadKeptSubmissions(const QString& profileId); // RMailUnitIn (submperm.vdb)
[[nodiscard]] LineList LoadKeptReplies(const QString& profileId);     // RMailUnitOut (replperm.vdb)
// Appends one encoded record to submperm.vdb / replperm.vdb.
[[nodiscard]] bool AppendKeptSubmission(const QString& profileId, const RMailUnitIn& submission);
[[nodiscard]] bool AppendKeptReply(const QString& profileId, const RMailUnitOut& reply);

// Lines with every plain password, client secret and refresh token protected (pop3.vdb / smtp.vdb
// form), and secrets sealed with the key file moved into the login keyring when one answers; other
// lines unchanged. Nothing when a secret cannot be protected because no keyring took it and the key
// file cannot be read or made.
[[nodiscard]] std::optional<LineList> ProtectPop3Passwords(const LineList& lines);
[[nodiscard]] std::optional<LineList> ProtectSmtpPasswords(const LineList& lines);

// The keyring references ("kr1:…") the profile's pop3.vdb and smtp.vdb hold now; none from a file
// that cannot be read.
[[nodiscard]] QStringList KeyringReferencesOfProfile(const QString& profileId);

// Removes from the login keyring each of these references ("kr1:…") that no pop3.vdb or smtp.vdb
// of any profile folder holds. Run it only after the files that dropped them were written. When
// one of those files cannot be read, nothing is removed.
void ForgetUnreferencedPasswords(const QStringList& references);

} // namespace velmora
