#pragma once
// Stored secrets (server passwords, and any other secret a record keeps) in one of two protected
// forms, neither of which is ever taken for a plain value:
// - "kr1:" followed by a UUID: a reference to an item of the login keyring (the desktop's Secret
//   Service, see SecretService.h); the secret itself is never on disk. Used whenever a keyring
//   answers.
// - "enc1:" followed by base64 (nonce + box): the secret sealed with a per-user key (libsodium
//   secretbox) kept in a 0600 file in the user's config folder, made on first use. Used when no
//   keyring answers (a bare window manager, a headless run); such a value moves into the keyring
//   the next time it is protected while one answers.

#include <QString>
#include <QStringList>

namespace velmora {

// True when the stored text is in the protected form.
[[nodiscard]] bool IsProtectedPassword(const QString& stored);

// True for a keyring reference ("kr1:<uuid>").
[[nodiscard]] bool IsKeyringReference(const QString& stored);

// The stored text for a value. A plain password goes into the keyring when one answers (a new
// item each time), otherwise it is sealed with the key file. A sealed "enc1:" text moves into the
// keyring when one answers and stays as it is otherwise; a keyring reference is returned
// unchanged. Empty when the password can be neither put into the keyring nor sealed (the key file
// cannot be read or made): a password is never stored in clear.
[[nodiscard]] QString ProtectPassword(const QString& plain);

// Where the key lives, for messages.
[[nodiscard]] QString PasswordKeyPath();

// The plain password for a stored text. A value not in the protected form is taken as the plain
// password. A protected text that cannot be opened (other user's key, damaged, a keyring item that
// is gone, locked or out of reach) gives an empty text.
[[nodiscard]] QString UnprotectPassword(const QString& stored);

// True when new passwords go into the login keyring now, false when they are sealed with the key
// file (PasswordKeyPath).
[[nodiscard]] bool PasswordsKeptInKeyring();

// Removes the keyring item of a reference; any other text needs nothing. Call it only once no
// stored record refers to it any more (see ForgetUnreferencedPasswords in ProfileStore.h).
void ForgetPassword(const QString& stored);

// Every keyring reference that occurs in a text (such as the lines of a store file).
[[nodiscard]] QStringList KeyringReferencesIn(const QString& text);

} // namespace velmora
