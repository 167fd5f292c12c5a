// Protected passwords: round trip, plain fallback, recognition, the 0600 key file made on first
// use, and failures that never reveal or store a password in clear.

#include "TempStoreEnvironment.h"
#include "foundation/PasswordVault.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmora::test {
namespace {

class PasswordKeyTest : public ::testing::Test {
protected:
    // The key file sits under the temporary config home, so each test starts with no key.
    QString keyPath() const { return env.configHome() + "/Velmora/password.key"; }
    TempStoreEnvironment env;
};

class PasswordVaultTest : public PasswordKeyTest, public ::testing::WithParamInterface<QString> {};

TEST_P(PasswordVaultTest, ProtectsAndUnprotects)
{
    const QString plain = GetParam();
    const QString stored = ProtectPassword(plain);
    EXPECT_TRUE(stored.startsWith("enc1:"));
    EXPECT_TRUE(IsProtectedPassword(stored));
    // The text after the five-character enc1: prefix must not contain the password.
    EXPECT_FALSE(stored.sliced(5).contains(plain));
    EXPECT_EQ(UnprotectPassword(stored), plain);
    EXPECT_EQ(ProtectPassword(stored), stored) << "protecting twice changes nothing";
    EXPECT_NE(ProtectPassword(plain), stored) << "every protection takes a fresh nonce";
}

TEST_P(PasswordVaultTest, PlainValueIsTakenAsThePassword)
{
    EXPECT_FALSE(IsProtectedPassword(GetParam()));
    EXPECT_EQ(UnprotectPassword(GetParam()), GetParam());
}

// The enc1: values look sealed but are not valid sealed text. Protecting them still seals them,
// and unprotecting returns them unchanged.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordVaultTest,
    ::testing::Values(QStringLiteral("s3cret"), QStringLiteral("p\u00e4ss w\u00f6rd \u20ac"), QStringLiteral("enc1:"),
        QStringLiteral("enc1:not base64!"), QStringLiteral("enc1:c2hvcnQ="), QString(200, u'x')));

TEST_F(PasswordKeyTest, KeyFileIsMadeOnFirstUseWithMode0600)
{
    EXPECT_FALSE(QFileInfo::exists(keyPath()));
    const QString stored = ProtectPassword("pw");
    // stat gives the file's mode and size. The permission bits must be 0600 and the key exactly 32
    // bytes.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    const QByteArray key = FileBytes(keyPath());
    EXPECT_EQ(UnprotectPassword(stored), "pw");
    EXPECT_EQ(FileBytes(keyPath()), key) << "the key is kept";
    // Only the key file is in the folder, so no temporary file is left after it is made.
    EXPECT_EQ(QDir(env.configHome() + "/Velmora").entryList(QDir::Files | QDir::Hidden), QStringList{"password.key"});
}

TEST_F(PasswordKeyTest, EmptyPasswordStaysEmpty)
{
    EXPECT_EQ(ProtectPassword(QString()), QString());
    EXPECT_EQ(UnprotectPassword(QString()), QString());
}

TEST_F(PasswordKeyTest, AnotherUsersKeyOrTamperingGivesEmptyText)
{
    const QString stored = ProtectPassword("pw");
    QString tampered = stored;
    // Changes one character near the end of the sealed text to A or B, whichever it is not. The
    // altered text must no longer open and gives empty text.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(UnprotectPassword(tampered), QString());
    // Removing the key file makes the next call create a fresh key, and text sealed with the old
    // key stays closed.
    ASSERT_TRUE(QFile::remove(keyPath()));
    EXPECT_EQ(UnprotectPassword(stored), QString()) << "a new key cannot open the old text";
}

TEST_F(PasswordKeyTest, DamagedKeyIsNeverReplacedAndNothingIsStoredInClear)
{
    ASSERT_TRUE(QDir().mkpath(env.configHome() + "/Velmora"));
    // A five-byte file is no usable key. Protection gives empty text rather than the clear
    // password, and the file is left as it was.
    ASSERT_TRUE(WriteBytes(keyPath(), "short"));
    EXPECT_EQ(ProtectPassword("pw"), QString());
    EXPECT_EQ(FileBytes(keyPath()), "short");
}

} // namespace
} // namespace velmora::test
