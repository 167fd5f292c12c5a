// Stored passwords: login keyring items ("kr1:<uuid>") when a keyring answers, otherwise sealed
// with libsodium secretbox and a per-user random key kept in <config>/Velmora/password.key (mode
// 0600, made on first use). Passwords are never logged.

#include "foundation/PasswordVault.h"

#include "foundation/SecretService.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

const QLatin1String ProtectedPrefix("enc1:");
const QLatin1String KeyringPrefix("kr1:");
const QLatin1String KeyringLabel("Velmora stored password");

// A reference: the prefix and a UUID in its 36-character lower-case form.
const QRegularExpression& ReferencePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("kr1:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    return pattern;
}

constexpr std::size_t KeySize = crypto_secretbox_KEYBYTES;
using Key = std::array<unsigned char, KeySize>;

bool InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString KeyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Velmora");
}

bool ReadKeyFile(const QByteArray& path, Key& key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<unsigned char, KeySize + 1> buffer{};
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < buffer.size() && (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0)
        got += std::size_t(n);
    ::close(fd);
    const bool ok = n >= 0 && got == KeySize;
    if (ok)
        std::copy_n(buffer.begin(), KeySize, key.begin());
    sodium_memzero(buffer.data(), buffer.size());
    return ok;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Writes a fresh key to a 0600 temporary file, then links it into place; when another process
// made the key first, link fails and the caller reads that key instead.
void CreateKeyFile(const QString& folder, const QByteArray& path)
{
    QDir().mkpath(folder);
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.password.key.XXXXXX"));
    const int fd = ::mkstemp(pattern.data()); // mode 0600
    if (fd < 0)
        return;
    Key fresh;
    randombytes_buf(fresh.data(), fresh.size());
    const bool written = WriteAll(fd, fresh.data(), fresh.size()) && ::fsync(fd) == 0;
    sodium_memzero(fresh.data(), fresh.size());
    ::close(fd);
    if (written)
        (void)::link(pattern.constData(), path.constData());
    ::unlink(pattern.constData());
}

// The user's key, made on first use. False when it cannot be read or made.
bool LoadKey(Key& key)
{
    if (!InitSodium())
        return false;
    const QString folder = KeyFolder();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/password.key"));
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (ReadKeyFile(path, key))
        return true;
    if (::access(path.constData(), F_OK) == 0)
        return false; // a damaged key is never replaced: it would orphan every stored password
    CreateKeyFile(folder, path);
    return ReadKeyFile(path, key);
}

bool IsSealed(const QString& stored)
{
    if (!stored.startsWith(ProtectedPrefix))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(stored.sliced(ProtectedPrefix.size()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() >= qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
}

// The password sealed with the key file; empty when the key cannot be read or made.
QString Seal(const QString& plain)
{
    Key key;
    if (!LoadKey(key))
        return {}; // never store the password in clear
    QByteArray message = plain.toUtf8();
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size()), nonce, key.data());
    sodium_memzero(message.data(), std::size_t(message.size()));
    sodium_memzero(key.data(), key.size());
    return ProtectedPrefix + QString::fromLatin1(sealed.toBase64());
}

QString Open(const QString& stored)
{
    const QByteArray sealed = QByteArray::fromBase64(stored.sliced(ProtectedPrefix.size()).toLatin1());
    const std::size_t boxSize = std::size_t(sealed.size()) - crypto_secretbox_NONCEBYTES;
    Key key;
    if (!LoadKey(key))
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(qsizetype(boxSize - crypto_secretbox_MACBYTES), '\0');
    const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                            nonce + crypto_secretbox_NONCEBYTES, boxSize, nonce, key.data())
        == 0;
    sodium_memzero(key.data(), key.size());
    const QString plain = opened ? QString::fromUtf8(message) : QString();
    sodium_memzero(message.data(), std::size_t(message.size()));
    return plain;
}

// A new keyring item holding the password; empty when the keyring refused it.
QString PutIntoKeyring(const QString& plain)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!Keyring::Store(id, KeyringLabel, plain))
        return {};
    return KeyringPrefix + id;
}

// A plain or sealed value moved into the keyring; empty when it stays where it is.
QString MoveIntoKeyring(const QString& stored)
{
    if (!Keyring::Answers())
        return {};
    const bool sealed = IsSealed(stored);
    QString plain = sealed ? Open(stored) : stored;
    if (plain.isEmpty())
        return {}; // a sealed value that cannot be opened is kept as it is, never lost
    const QString reference = PutIntoKeyring(plain);
    if (sealed)
        plain.fill(u'\0');
    return reference;
}

} // namespace

QString PasswordKeyPath()
{
    return KeyFolder() + QStringLiteral("/password.key");
}

bool IsKeyringReference(const QString& stored)
{
    return stored.size() == KeyringPrefix.size() + 36 && ReferencePattern().match(stored).capturedStart() == 0;
}

bool IsProtectedPassword(const QString& stored)
{
    return IsKeyringReference(stored) || IsSealed(stored);
}

QString ProtectPassword(const QString& plain)
{
    if (plain.isEmpty() || IsKeyringReference(plain))
        return plain;
    const QString reference = MoveIntoKeyring(plain);
    if (!reference.isEmpty())
        return reference;
    return IsSealed(plain) ? plain : Seal(plain);
}

QString UnprotectPassword(const QString& stored)
{
    if (IsKeyringReference(stored))
        return Keyring::Lookup(stored.sliced(KeyringPrefix.size())).value_or(QString());
    return IsSealed(stored) ? Open(stored) : stored;
}

bool PasswordsKeptInKeyring()
{
    return Keyring::Answers();
}

void ForgetPassword(const QString& stored)
{
    if (IsKeyringReference(stored))
        (void)Keyring::Clear(stored.sliced(KeyringPrefix.size()));
}

QStringList KeyringReferencesIn(const QString& text)
{
    QStringList references;
    if (!text.contains(KeyringPrefix))
        return references;
    QRegularExpressionMatchIterator it = ReferencePattern().globalMatch(text);
    while (it.hasNext())
        references.append(it.next().captured());
    references.removeDuplicates();
    return references;
}

} // namespace velmora
