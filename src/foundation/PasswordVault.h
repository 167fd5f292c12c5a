#pragma once
// Stored server passwords are protected with a per-user secret key (libsodium secretbox); the key
// lives in a 0600 file in the user's config folder and is made on first use. The protected text
// starts with "enc1:" followed by base64 (nonce + box), a form no plain password is taken for.

#include <QString>

namespace velmora {

// True when the stored text is in the protected form.
[[nodiscard]] bool IsProtectedPassword(const QString& stored);

// Protected text for a plain password; an already protected text is returned unchanged. Empty when
// the key file cannot be read or made (a password is never stored in clear).
[[nodiscard]] QString ProtectPassword(const QString& plain);

// Where the key lives, for messages.
[[nodiscard]] QString PasswordKeyPath();

// The plain password for a stored text. A value not in the protected form is taken as the plain
// password. A protected text that cannot be opened (other user's key, damaged) gives an empty text.
[[nodiscard]] QString UnprotectPassword(const QString& stored);

} // namespace velmora
