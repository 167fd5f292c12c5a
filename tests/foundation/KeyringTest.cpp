// Stored passwords under a real login keyring (a private gnome-keyring-daemon on a private bus):
// where a password lives, that its bytes reach no file, how sealed values move in, when items are
// let go, and the fall-back to the key file when no keyring can take a password.

#include "TempStoreEnvironment.h"
#include "common/PrivateKeyring.h"
#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Strips the four-character kr1: prefix and leaves the item id the keyring is searched by. The
// reference must be at least that long.
QString IdOf(const QString& reference)
{
    return reference.sliced(QStringLiteral("kr1:").size());
}

// Encodes one POP3 server record as a stored line, starting from ClearRecord. A save of it puts
// the given password through the store's protection.
QString Pop3Line(const QString& password)
{
    RPOP3Host host = ClearRecord<RPOP3Host>();
    host.Id = QStringLiteral("0102003abc");
    host.Name = QStringLiteral("Office");
    host.Host = QStringLiteral("pop.example.org");
    host.Login = QStringLiteral("owner");
    host.Password = password;
    host.Default = QStringLiteral("yes");
    return EncodeRecord(host);
}

QString SmtpLine(const QString& password)
{
    RSMTPHost host = ClearRecord<RSMTPHost>();
    host.Id = QStringLiteral("0102004abc");
    host.Name = QStringLiteral("Relay");
    host.Host = QStringLiteral("smtp.example.org");
    host.Login = QStringLiteral("owner");
    host.Password = password;
    return EncodeRecord(host);
}

// Reads the password field of the first line of the profile's POP3 list as stored. An empty list
// gives an empty string.
QString StoredPop3Password(const QString& profileId)
{
    const LineList lines = LoadPop3List(profileId);
    return lines.isEmpty() ? QString() : DecodeRecord<RPOP3Host>(lines.first()).Password;
}

class KeyringTest : public ::testing::Test {
protected:
    // Every test needs the private keyring running. Its failure text says why it could not be
    // started.
    void SetUp() override { ASSERT_TRUE(keyring().failure().isEmpty()) << keyring().failure().toStdString(); }

    [[nodiscard]] PrivateKeyring& keyring() const { return session.keyring(); }
    [[nodiscard]] QString keyPath() const { return env.configHome() + QStringLiteral("/Velmora/password.key"); }
    // Asks the keyring directly for the item a reference names, without going through the vault,
    // so a test can tell what the keyring itself holds. nullopt means there is no such item.
    [[nodiscard]] std::optional<QByteArray> LookUp(const QString& reference) const { return keyring().LookUp(IdOf(reference)); }

    // The files below the data and config folders whose bytes hold the text (in UTF-8).
    [[nodiscard]] QStringList FilesHolding(const QString& text) const
    {
        QStringList found;
        // Hidden files are included and the whole tree below env.root() is walked, so a key file
        // or any leftover file is searched too.
        QDirIterator it(env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (FileBytes(path).contains(text.toUtf8()))
                found.append(path);
        }
        return found;
    }

    // env is declared first, so it is built before session and destroyed after it.
    TempStoreEnvironment env;
    KeyringSession session;
};

class KeyringPasswordTest : public KeyringTest, public ::testing::WithParamInterface<QString> {};

TEST_P(KeyringPasswordTest, PasswordLivesInTheKeyringUntilForgotten)
{
    const QString plain = GetParam();
    // With the private keyring answering, protection yields kr1: references rather than sealed
    // enc1: text.
    EXPECT_TRUE(PasswordsKeptInKeyring());
    const QString reference = ProtectPassword(plain);
    ASSERT_TRUE(IsKeyringReference(reference)) << reference.toStdString();
    EXPECT_TRUE(IsProtectedPassword(reference));
    EXPECT_EQ(LookUp(reference), plain.toUtf8()) << "the keyring itself holds the password";
    EXPECT_EQ(UnprotectPassword(reference), plain);
    EXPECT_EQ(ProtectPassword(reference), reference) << "a reference is kept as it is";
    const QString second = ProtectPassword(plain);
    EXPECT_NE(second, reference) << "each protection is an item of its own";
    EXPECT_FALSE(QFileInfo::exists(keyPath())) << "no key file while a keyring answers";

    // After forgetting, the reference reads as empty text, not as a plain password as a malformed
    // reference does.
    ForgetPassword(reference);
    EXPECT_EQ(LookUp(reference), std::nullopt);
    EXPECT_EQ(UnprotectPassword(reference), QString());
    EXPECT_EQ(UnprotectPassword(second), plain) << "only the forgotten item is gone";
    // The second item is forgotten too, so no item from this case stays in the keyring.
    ForgetPassword(second);
}

// The bare text kr1: must itself be stored as a password, and 300 characters checks a long secret.
INSTANTIATE_TEST_SUITE_P(Passwords, KeyringPasswordTest,
                         ::testing::Values(QStringLiteral("s3cret"), QStringLiteral("p\u00e4ss w\u00f6rd \u20ac"),
                                           QStringLiteral("kr1:"), QString(300, u'x')));

TEST_F(KeyringTest, ReferencesAreRecognisedOnlyInTheirExactForm)
{
    // A fresh lower-case UUID without braces is the exact id form. Each variant below is rejected
    // and read as a plain password: upper case, a trailing character, a leading space, 35
    // characters, or the bare prefix.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(IsKeyringReference(QStringLiteral("kr1:") + id));
    for (const QString& other : {QStringLiteral("kr1:") + id.toUpper(), QStringLiteral("kr1:") + id + u'x',
                                 QStringLiteral(" kr1:") + id, QStringLiteral("kr1:") + id.left(35), QStringLiteral("kr1:")}) {
        EXPECT_FALSE(IsKeyringReference(other)) << other.toStdString();
        EXPECT_EQ(UnprotectPassword(other), other) << "taken as a plain password";
    }
    // The text holds the same reference twice and kr1:bad once. Exactly one entry is expected, so
    // the malformed one is not listed and the id appears a single time.
    EXPECT_EQ(KeyringReferencesIn(QStringLiteral("a\x1fkr1:%1\x1f\nkr1:%1 kr1:bad").arg(id)), QStringList{QStringLiteral("kr1:") + id});
}

TEST_F(KeyringTest, SavedServerPasswordsAreInTheKeyringAndInNoFile)
{
    // Saving into a profile needs its folder to exist first.
    ASSERT_TRUE(EnsureProfileFolder(QStringLiteral("p1")));
    ASSERT_TRUE(SavePop3List(QStringLiteral("p1"), {Pop3Line(QStringLiteral("pop-Secret-1"))}));
    ASSERT_TRUE(SaveSmtpList(QStringLiteral("p1"), {SmtpLine(QStringLiteral("smtp-Secret-2"))}));
    const QString pop3 = StoredPop3Password(QStringLiteral("p1"));
    const QString smtp = DecodeRecord<RSMTPHost>(LoadSmtpList(QStringLiteral("p1")).value(0)).Password;
    ASSERT_TRUE(IsKeyringReference(pop3));
    ASSERT_TRUE(IsKeyringReference(smtp));
    EXPECT_EQ(LookUp(pop3), QByteArray("pop-Secret-1"));
    EXPECT_EQ(LookUp(smtp), QByteArray("smtp-Secret-2"));
    // The whole temporary tree is searched, so the clear passwords are in neither server file nor
    // any other file there.
    EXPECT_EQ(FilesHolding(QStringLiteral("pop-Secret-1")), QStringList());
    EXPECT_EQ(FilesHolding(QStringLiteral("smtp-Secret-2")), QStringList());
    EXPECT_EQ(UnprotectPassword(pop3), QStringLiteral("pop-Secret-1"));
    EXPECT_EQ(UnprotectPassword(smtp), QStringLiteral("smtp-Secret-2"));
    // Deleting the profile store also forgets the keyring items its server files named.
    EXPECT_TRUE(DeleteProfileStore(QStringLiteral("p1")));
    EXPECT_EQ(LookUp(pop3), std::nullopt) << "a deleted profile takes its items along";
    EXPECT_EQ(LookUp(smtp), std::nullopt);
}

TEST_F(KeyringTest, SealedPasswordIsReadAndMovesIntoTheKeyringAtTheNextSave)
{
    ASSERT_TRUE(EnsureProfileFolder(QStringLiteral("p1")));
    {
        // While the session bus is out of reach, the save seals the password with the key file
        // instead, giving an enc1: value.
        const NoSessionBus none;
        EXPECT_FALSE(PasswordsKeptInKeyring());
        ASSERT_TRUE(SavePop3List(QStringLiteral("p1"), {Pop3Line(QStringLiteral("old-Secret"))}));
    }
    const QString sealed = StoredPop3Password(QStringLiteral("p1"));
    ASSERT_TRUE(sealed.startsWith(QStringLiteral("enc1:"))) << sealed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(keyPath()));
    EXPECT_EQ(UnprotectPassword(sealed), QStringLiteral("old-Secret")) << "still read with the key file";

    // Saving the loaded list again, now with the keyring back, swaps the sealed value for a
    // keyring reference.
    ASSERT_TRUE(SavePop3List(QStringLiteral("p1"), LoadPop3List(QStringLiteral("p1"))));
    const QString moved = StoredPop3Password(QStringLiteral("p1"));
    ASSERT_TRUE(IsKeyringReference(moved)) << moved.toStdString();
    EXPECT_EQ(LookUp(moved), QByteArray("old-Secret"));
    // No enc1: text remains in any file, so the sealed value was replaced and not kept beside the
    // reference.
    EXPECT_EQ(FilesHolding(QStringLiteral("enc1:")), QStringList());
    EXPECT_EQ(FilesHolding(QStringLiteral("old-Secret")), QStringList());
    ForgetPassword(moved);
}

TEST_F(KeyringTest, ReplacedPasswordLeavesTheKeyringOnlyWhenNoProfileNamesIt)
{
    // Profile b's POP3 file becomes a byte copy of a's, so both files name the first item.
    for (const char* id : {"a", "b"})
        ASSERT_TRUE(EnsureProfileFolder(QString::fromLatin1(id)));
    ASSERT_TRUE(SavePop3List(QStringLiteral("a"), {Pop3Line(QStringLiteral("first-Secret"))}));
    const QString first = StoredPop3Password(QStringLiteral("a"));
    // A copy of the profile's folder names the same item.
    ASSERT_TRUE(WriteBytes(ProfileFilePath(QStringLiteral("b"), StoreFileName::Pop3),
                           FileBytes(ProfileFilePath(QStringLiteral("a"), StoreFileName::Pop3))));

    // Replacing a's password does not forget the first item while b's copy still names it.
    ASSERT_TRUE(SavePop3List(QStringLiteral("a"), {Pop3Line(QStringLiteral("second-Secret"))}));
    const QString second = StoredPop3Password(QStringLiteral("a"));
    EXPECT_EQ(LookUp(first), QByteArray("first-Secret")) << "the copy still names it";
    EXPECT_EQ(LookUp(second), QByteArray("second-Secret"));

    ASSERT_TRUE(DeleteProfileStore(QStringLiteral("b")));
    EXPECT_EQ(LookUp(first), std::nullopt) << "no profile names it any more";
    EXPECT_EQ(LookUp(second), QByteArray("second-Secret"));

    // Saving an empty list drops the last file naming the second item, so it is forgotten.
    ASSERT_TRUE(SavePop3List(QStringLiteral("a"), {}));
    EXPECT_EQ(LookUp(second), std::nullopt) << "a server removed from the list";
}

// A server file that cannot be written keeps its content, and the item made for its new password
// leaves the keyring again: no secret stays behind that no file names.
TEST_F(KeyringTest, FailedSaveLeavesNoItemBehind)
{
    for (const char* id : {"a", "b"})
        ASSERT_TRUE(EnsureProfileFolder(QString::fromLatin1(id)));
    ASSERT_TRUE(SavePop3List(QStringLiteral("b"), {Pop3Line(QStringLiteral("kept-Secret"))}));
    // A folder where profile a's pop3.vdb belongs: the file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(ProfileFilePath(QStringLiteral("a"), StoreFileName::Pop3)));
    // The save reports failure because the path of the file is a folder.
    EXPECT_FALSE(SavePop3List(QStringLiteral("a"), {Pop3Line(QStringLiteral("lost-Secret"))}));

    // The secret-tool search lists every item of the program's schema, secrets included. The kept
    // secret must show, and the one made for the failed save must not.
    const std::optional<QByteArray> items = keyring().SecretTool(
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("xdg:schema"), QStringLiteral("org.velmora.Password")});
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->contains("kept-Secret")) << "the search sees the items";
    EXPECT_FALSE(items->contains("lost-Secret"));
    // Deleting b forgets its item, so nothing stays in the shared keyring.
    ASSERT_TRUE(DeleteProfileStore(QStringLiteral("b")));
}

TEST_F(KeyringTest, UnreadableServerFileOfAnotherProfileKeepsEveryItem)
{
    for (const char* id : {"a", "b"})
        ASSERT_TRUE(EnsureProfileFolder(QString::fromLatin1(id)));
    ASSERT_TRUE(SavePop3List(QStringLiteral("a"), {Pop3Line(QStringLiteral("first-Secret"))}));
    const QString first = StoredPop3Password(QStringLiteral("a"));
    // A folder where profile b's smtp.vdb should be: it cannot be read, so it may name the item.
    ASSERT_TRUE(QDir().mkpath(ProfileFilePath(QStringLiteral("b"), StoreFileName::Smtp)));
    // Because b's SMTP file cannot be read, replacing a's password keeps the first item, which
    // that file might name.
    ASSERT_TRUE(SavePop3List(QStringLiteral("a"), {Pop3Line(QStringLiteral("second-Secret"))}));
    EXPECT_EQ(LookUp(first), QByteArray("first-Secret"));
    ASSERT_TRUE(QDir().rmdir(ProfileFilePath(QStringLiteral("b"), StoreFileName::Smtp)));
    // With the folder gone, no file names the first item, so ForgetUnreferencedPasswords forgets
    // it.
    ForgetUnreferencedPasswords({first});
    EXPECT_EQ(LookUp(first), std::nullopt);
    ASSERT_TRUE(DeleteProfileStore(QStringLiteral("a")));
}

TEST_F(KeyringTest, WithoutASessionBusTheKeyFileSealsAndReferencesAreOutOfReach)
{
    // The reference is made while the keyring answers, then read while no bus is reachable.
    const QString reference = ProtectPassword(QStringLiteral("kr-Secret"));
    ASSERT_TRUE(IsKeyringReference(reference));
    {
        const NoSessionBus none;
        EXPECT_FALSE(PasswordsKeptInKeyring());
        const QString sealed = ProtectPassword(QStringLiteral("pw"));
        EXPECT_TRUE(sealed.startsWith(QStringLiteral("enc1:")));
        EXPECT_TRUE(QFileInfo::exists(keyPath()));
        EXPECT_EQ(UnprotectPassword(sealed), QStringLiteral("pw"));
        // Without the bus a reference cannot be resolved and reads as empty, not as its own text.
        EXPECT_EQ(UnprotectPassword(reference), QString());
        EXPECT_EQ(ProtectPassword(sealed), sealed) << "stays sealed while no keyring answers";
    }
    // Once the bus is back, the same reference resolves again, so the item was not lost.
    EXPECT_EQ(UnprotectPassword(reference), QStringLiteral("kr-Secret"));
    ForgetPassword(reference);
}

// A keyring that cannot take a password without a prompt, or a bus with no keyring at all: the
// program (a child process, since a program keeps its first bus) falls back to the key file at
// once and never prompts. The child's part is KeyringChild below.
class KeyringFallbackTest : public ::testing::TestWithParam<bool> {};

TEST_P(KeyringFallbackTest, KeyFileIsUsedWithoutWaitingOrPrompting)
{
    const bool locked = GetParam();
    // locked selects the case named LockedLoginKeyring, otherwise the one named BusWithoutKeyring.
    const PrivateKeyring own(locked);
    ASSERT_TRUE(own.failure().isEmpty()) << own.failure().toStdString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An item is stored before the login keyring is locked. The child then gets a real reference
    // that it could read only after an unlock prompt.
    if (locked) {
        ASSERT_TRUE(own.SecretTool({QStringLiteral("store"), QStringLiteral("--label=x"), QStringLiteral("xdg:schema"),
                                    QStringLiteral("org.velmora.Password"), QStringLiteral("id"), id},
                                   "locked-Secret"));
        ASSERT_EQ(own.LookUp(id), QByteArray("locked-Secret"));
        ASSERT_TRUE(own.LockLoginKeyring());
    }
    TempStoreEnvironment env;
    // Besides the keyring's own environment, the child gets private config and data folders, the
    // bus address and the reference, through the variables KeyringChild reads.
    QProcessEnvironment childEnv = own.environment();
    childEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), env.configHome());
    childEnv.insert(QStringLiteral("XDG_DATA_HOME"), env.dataHome());
    childEnv.insert(QStringLiteral("VELMORA_CHILD_BUS"), QString::fromUtf8(own.address()));
    childEnv.insert(QStringLiteral("VELMORA_CHILD_REFERENCE"), QStringLiteral("kr1:") + id);
    QProcess child;
    child.setProcessEnvironment(childEnv);
    // The child runs this same test binary filtered to KeyringChild, so the fall-back happens in a
    // process whose first bus is the private one.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeyringChild.*")});
    // The two-minute limit catches a child that waits on the keyring instead of falling back.
    ASSERT_TRUE(child.waitForFinished(120000)) << "the program waited for a keyring that cannot answer";
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The gtest summary catches a child that skipped instead of running, since a skip also exits
    // with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // A key file in the child's config folder shows the fall-back really sealed with it.
    EXPECT_TRUE(QFileInfo::exists(env.configHome() + QStringLiteral("/Velmora/password.key")));
}

INSTANTIATE_TEST_SUITE_P(Keyrings, KeyringFallbackTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LockedLoginKeyring" : "BusWithoutKeyring"; });

TEST(KeyringChild, FallsBackToTheKeyFile)
{
    // The variable is empty outside the parent test, so run directly this test has no bus and
    // skips.
    const QByteArray bus = qgetenv("VELMORA_CHILD_BUS");
    if (bus.isEmpty())
        GTEST_SKIP() << "run by KeyringFallbackTest";
    // Points the session bus at the parent's keyring for this scope, before any vault call.
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus);
    EXPECT_FALSE(PasswordsKeptInKeyring());
    const QString stored = ProtectPassword(QStringLiteral("child-Secret"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:"))) << stored.toStdString();
    EXPECT_EQ(UnprotectPassword(stored), QStringLiteral("child-Secret"));
    EXPECT_EQ(UnprotectPassword(qEnvironmentVariable("VELMORA_CHILD_REFERENCE")), QString())
        << "a locked item is not unlocked where no prompt can be answered";
}

} // namespace
} // namespace velmora::test
