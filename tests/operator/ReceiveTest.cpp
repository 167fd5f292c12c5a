// "Receive submissions": the POP3 route against a real Dovecot (mixed MIME shapes and charsets,
// delete only after the store, a store that fails keeps the mailbox, duplicates stored once), a
// refused login, and the agent routes against the emulated mail agents.
#include "OperatorFixture.h"

#include "mailsupport/DovecotServer.h"
#include "mailsupport/OAuthServer.h"
#include "mail/auth/OAuthSignIn.h"
#include "mail/auth/OAuthTokens.h"
#include "mail/auth/SaslOAuth.h"
#include "foundation/PasswordVault.h"
#include "mailsupport/ScriptedServer.h"
#include "mailsupport/TestCertificates.h"
#include "mail/message/MailAcceptance.h"
#include "mail/progress/ProgressSink.h"
#include "mail/transport/MailError.h"
#include "foundation/StoreError.h"

#include <QThread>

namespace velmora::test {
namespace receive_test {

const QString Rejected = QString::fromLatin1(SubmissionReceiver::RejectedText);

QByteArray Crlf(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text;
}

QByteArray Message(const QByteArray& id, const QByteArray& headers, const QByteArray& body)
{
    return Crlf("From: Web form <forms@site.example>\nTo: owner@site.example\n"
                "Date: Mon, 14 Dec 2026 09:30:00 +0000\nMessage-Id: "
                + id + "\nSubject: Order\nMIME-Version: 1.0\n" + headers + "\n" + body);
}

// One seeded submission and what must be stored for it.
struct Seed {
    QByteArray raw;
    QString email;
    QString name;
};

QString SubmissionBody(const QString& email, const QString& name)
{
    QString body = QStringLiteral("Order form\n<!tbID>%1</!tbID>\n").arg(ProfileId);
    if (!email.isNull())
        body += QStringLiteral("<!email>%1</!email>\n").arg(email);
    if (!name.isNull())
        body += QStringLiteral("<!name>%1</!name>\n").arg(name);
    return body + QStringLiteral("<!comment><b>x</b><script></!comment>\n");
}

// Five MIME shapes in turn: quoted-printable UTF-8, base64 UTF-8, Latin-1, multipart/alternative
// with an HTML part, and plain ASCII without a name (the e-mail becomes the name); number 7 has
// no e-mail either.
Seed MakeSeed(int i)
{
    const QByteArray id = "<sub" + QByteArray::number(i) + "@site.example>";
    const QString email = i == 7 ? QString() : QStringLiteral("visitor%1@example.org").arg(i);
    switch (i % 5) {
    case 0: {
        const QString name = QStringLiteral("Jürgen Groß %1").arg(i);
        const QByteArray qp = SubmissionBody(email, name).toUtf8().replace("\xc3\xbc", "=C3=BC").replace("\xc3\x9f", "=C3=9F");
        return {Message(id, "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n", qp),
                email, name};
    }
    case 1: {
        const QString name = QStringLiteral("Zoë Ñandú %1").arg(i);
        return {Message(id, "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n",
                        SubmissionBody(email, name).toUtf8().toBase64() + "\n"),
                email, name};
    }
    case 2: {
        const QString name = QStringLiteral("François %1").arg(i);
        return {Message(id, "Content-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n",
                        SubmissionBody(email, name).toLatin1()),
                email, name};
    }
    case 3: {
        const QString name = QStringLiteral("Ann %1").arg(i);
        const QByteArray body = "--B3\nContent-Type: text/plain; charset=utf-8\n\n" + SubmissionBody(email, name).toUtf8()
            + "--B3\nContent-Type: text/html; charset=utf-8\n\n<p>" + ProfileId.toLatin1() + " html copy</p>\n--B3--\n";
        return {Message(id, "Content-Type: multipart/alternative; boundary=\"B3\"\n", body), email, name};
    }
    default:
        return {Message(id, "Content-Type: text/plain; charset=us-ascii\n", SubmissionBody(email, QString()).toLatin1()),
                email, email};
    }
}

class ReceiveFromDovecot : public OperatorFixture {
protected:
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(server.start()) << qPrintable(server.error());
        WriteUsableProfile();
        WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"),
                                                        QStringLiteral("127.0.0.1"), server.plainPort())});
        Pop3ReceiveOptions options;
        options.extraCaCertificates = {TestCertificates::instance().certificate()};
        receiver.SetPop3Options(options);
    }
    void SetDelOrder(const QString& value)
    {
        WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=") + value});
    }
    void SetPassword(const QString& password)
    {
        RPOP3Host row = DecodeRecord<RPOP3Host>(Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"),
                                                         QStringLiteral("127.0.0.1"), server.plainPort()));
        row.Login = DovecotServer::login();
        row.Password = password;
        WriteProfileFile(StoreFileName::Pop3, {EncodeRecord(row)});
    }
    // Seeds n (at least 2) submissions, one message of another profile's form, the same message
    // as submission 1 once more, and another form under the Message-Id of submission 0.
    QList<Seed> SeedMailbox(int n)
    {
        QList<Seed> seeds;
        for (int i = 0; i < n; ++i) {
            seeds.append(MakeSeed(i));
            EXPECT_TRUE(server.addMessage(seeds.last().raw));
        }
        EXPECT_TRUE(server.addMessage(Message("<other@site.example>", "Content-Type: text/plain\n",
                                              "<!tbID>9999999zzz</!tbID><!email>x@y.org</!email>\n")));
        EXPECT_TRUE(server.addMessage(seeds.value(1).raw));
        EXPECT_TRUE(server.addMessage(OtherFormUnderSub0()));
        return seeds;
    }
    static QByteArray OtherFormUnderSub0()
    {
        return Message("<sub0@site.example>", "Content-Type: text/plain\n",
                       SubmissionBody(QStringLiteral("copy@example.org"), QString()).toLatin1());
    }
    // The Id a form of the other message under sub0 is stored with.
    static void ExpectOtherFormOfSub0(const RMailUnitIn& stored)
    {
        EXPECT_EQ(stored.Id, DigestedFormId(QStringLiteral("<sub0@site.example>"), stored.Body));
        EXPECT_TRUE(stored.Id.startsWith(QStringLiteral("<sub0@site.example>~")));
        EXPECT_EQ(stored.Email, QStringLiteral("copy@example.org"));
    }
    void Receive()
    {
        messages.calls.clear();
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    }

    DovecotServer server;
};

TEST_F(ReceiveFromDovecot, StoresFiftyMixedSubmissionsThenDeletesExactlyThoseWithRead)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    const QList<Seed> seeds = SeedMailbox(50);
    OpenOperatorMode();
    const int fillsBefore = list.fills;

    Receive();

    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 51 new submissions.")});
    EXPECT_EQ(messages.calls.value(0).kind, QStringLiteral("info"));
    const QList<RMailUnitIn> stored = StoredSubmissions();
    ASSERT_EQ(stored.size(), 51);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].Id, QStringLiteral("<sub%1@site.example>").arg(i));
        EXPECT_EQ(stored[i].Email, seeds[i].email);
        EXPECT_EQ(stored[i].Name, seeds[i].name);
        EXPECT_EQ(stored[i].Replied, QStringLiteral("no"));
        EXPECT_EQ(stored[i].Date, QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC).toLocalTime());
        EXPECT_TRUE(stored[i].Body.contains(QStringLiteral("<!comment><b>x</b><script></!comment>")));
        EXPECT_FALSE(stored[i].Body.contains(QStringLiteral("html copy")));
    }
    ExpectOtherFormOfSub0(stored[50]);
    EXPECT_EQ(op.SubmissionList, StoredLines(StoreFileName::SubmTemp));
    EXPECT_GT(list.fills, fillsBefore);
    EXPECT_EQ(list.rows.size(), 51);
    EXPECT_EQ(Caption(QStringLiteral("actRecordsTotal")), QStringLiteral("Total forms : 51"));
    // Left at the source: the other profile's form and the second copy of submission 1 (one
    // message is taken once in a run).
    QList<QByteArray> left = server.storedMessages();
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].contains("<other@site.example>"));
    EXPECT_EQ(left[1], seeds[1].raw);

    // The copy is found stored at the next receive, and goes.
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(StoredSubmissions().size(), 51);
    left = server.storedMessages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].contains("<other@site.example>"));
}

TEST_F(ReceiveFromDovecot, WithoutReadEveryReceiveStoresOnlyWhatIsNewAndArchivedOrCorrectedFormsStayOut)
{
    SetDelOrder(QStringLiteral("no"));
    SetPassword(DovecotServer::password());
    SeedMailbox(3);
    OpenOperatorMode();
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 4 new submissions.")});
    const LineList first = StoredLines(StoreFileName::SubmTemp);
    ExpectOtherFormOfSub0(DecodeRecord<RMailUnitIn>(first.value(3)));

    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(StoredLines(StoreFileName::SubmTemp), first);

    // An archived form does not come back either, nor one archived under its own Id.
    list.Check({1, 3});
    messages.answers = {QStringLiteral("ok")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmList06")));
    ASSERT_EQ(op.SubmissionList.size(), 2);
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(op.SubmissionList.size(), 2);

    // Nor does a form whose e-mail was corrected.
    Choose(0);
    emailDialog.answers = {QStringLiteral("fixed@example.org")};
    ASSERT_TRUE(commands.Run(QStringLiteral("actDBEmail_List")));
    ASSERT_EQ(StoredSubmissions().value(0).Email, QStringLiteral("fixed@example.org"));
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(op.SubmissionList.size(), 2);
    EXPECT_EQ(server.storedMessages().size(), 6);
}

// With "read", another form arriving later under a Message-Id that is stored (and gone from the
// server) is stored under its own Id before it is deleted; every message that leaves the server
// is in the store, and one received again is found there.
TEST_F(ReceiveFromDovecot, WithReadAnotherFormUnderAStoredIdIsStoredBeforeItIsDeleted)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    const Seed sub0 = MakeSeed(0);
    ASSERT_TRUE(server.addMessage(sub0.raw));
    ASSERT_TRUE(server.addMessage(MakeSeed(1).raw));
    OpenOperatorMode();
    Receive();
    ASSERT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 2 new submissions.")});
    ASSERT_TRUE(server.storedMessages().isEmpty());

    ASSERT_TRUE(server.addMessage(OtherFormUnderSub0()));
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 1 new submissions.")});
    ASSERT_EQ(StoredSubmissions().size(), 3);
    ExpectOtherFormOfSub0(StoredSubmissions()[2]);
    EXPECT_TRUE(server.storedMessages().isEmpty());

    ASSERT_TRUE(server.addMessage(OtherFormUnderSub0()));
    ASSERT_TRUE(server.addMessage(sub0.raw));
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(StoredSubmissions().size(), 3);
    EXPECT_TRUE(server.storedMessages().isEmpty());
}

// A store that fails, with "read": the error names the file and its cause, nothing is stored and
// nothing is deleted at the server. An archive that cannot be read is such a failure too: taken
// for empty, it would let archived forms in again.
TEST_F(ReceiveFromDovecot, FailedStoreWithReadKeepsTheMailboxAndShowsTheError)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    SeedMailbox(4);
    OpenOperatorMode();
    const int fillsBefore = list.fills;
    struct Blocked {
        QString path;
        QString text;
    };
    for (const Blocked& blocked :
         {Blocked{op.DbMainPath, FileNotReadText(op.DbMainPath, QStringLiteral("it is a folder"))},
          Blocked{op.SubmTempPath, QStringLiteral("The file %1 could not be written: ").arg(op.SubmTempPath)}}) {
        SCOPED_TRACE(blocked.path.toStdString());
        ASSERT_TRUE(QDir().mkpath(blocked.path + QStringLiteral("/blocked")));
        const auto before = Snapshot();

        Receive();

        ASSERT_EQ(messages.calls.size(), 1);
        EXPECT_EQ(messages.calls[0].kind, QStringLiteral("mistake"));
        EXPECT_TRUE(messages.calls[0].text.startsWith(blocked.text)) << messages.calls[0].text.toStdString();
        EXPECT_TRUE(op.SubmissionList.isEmpty());
        EXPECT_EQ(list.fills, fillsBefore);
        EXPECT_EQ(server.storedMessages().size(), 7);
        EXPECT_FALSE(QFile::exists(op.SubmTempPath + QStringLiteral(".new")));
        EXPECT_EQ(Snapshot().keys(), before.keys());
        ASSERT_TRUE(QDir(blocked.path).removeRecursively());
    }
}

TEST_F(ReceiveFromDovecot, RefusedLoginShowsTheSentenceAndTheCauseAndStoresNothing)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(QStringLiteral("wrong"));
    SeedMailbox(2);
    OpenOperatorMode();
    const auto before = Snapshot();

    Receive();

    ASSERT_EQ(messages.calls.size(), 1);
    const QStringList lines = messages.calls[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << messages.calls[0].text.toStdString();
    EXPECT_EQ(lines[0], Rejected);
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(lines[1].contains(QStringLiteral("wrong")));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(server.storedMessages().size(), 5);
}

// An incoming server that signs in with OAuth2: receiving takes the entry's token (refreshed
// with the stored refresh token); once the grant is withdrawn the user is asked to sign in again.
class ReceiveWithOAuth : public ReceiveFromDovecot {
protected:
    // rotate: the provider renews the refresh token at every refresh and stops taking the old one.
    explicit ReceiveWithOAuth(bool rotate = false)
        : oauth{{QStringLiteral("velmora-test-client"), {}, DovecotServer::login(), 3600, 32, rotate}}
    {
    }
    void SetUp() override
    {
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(oauth.start()) << qPrintable(oauth.error());
        server.enableOAuth2(oauth.introspectionUrl());
        ReceiveFromDovecot::SetUp();
        ForgetAccessTokens();
    }
    // Signs in (the test plays the browser) and stores the entry with the sealed refresh token.
    QString SignInAndStoreEntry()
    {
        const OAuthSignInResult signedIn = RunOAuthSignIn(
            {oauth.authorizeUrl(), oauth.tokenUrl(), oauth.options().clientId, {}, QStringLiteral("mail")},
            [this](const QUrl& url) { oauth.browse(url); }, std::chrono::seconds(30));
        EXPECT_TRUE(signedIn.ok()) << signedIn.error.toStdString();
        RPOP3Host row = DecodeRecord<RPOP3Host>(Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"),
                                                         QStringLiteral("127.0.0.1"), server.plainPort()));
        row.Login = DovecotServer::login();
        row.Password.clear();
        row.AuthMethod = QStringLiteral("oauth2");
        row.OAuthProvider = QStringLiteral("custom");
        row.OAuthClientId = oauth.options().clientId;
        row.OAuthRefreshToken = ProtectPassword(signedIn.refreshToken);
        row.OAuthAuthorizeUrl = oauth.authorizeUrl();
        row.OAuthTokenUrl = oauth.tokenUrl();
        row.OAuthScope = QStringLiteral("mail");
        WriteProfileFile(StoreFileName::Pop3, {EncodeRecord(row)});
        return signedIn.refreshToken;
    }

    OAuthServer oauth;
};

TEST_F(ReceiveWithOAuth, StoresWithTheTokenAndAWithdrawnSignInAsksToSignInAgain)
{
    const QString refreshToken = SignInAndStoreEntry();
    SeedMailbox(2);
    OpenOperatorMode();

    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 3 new submissions.")});
    EXPECT_EQ(StoredSubmissions().size(), 3);
    EXPECT_TRUE(server.logText().contains(QStringLiteral("method=OAUTHBEARER")));
    EXPECT_EQ(oauth.stats().value(QStringLiteral("refresh_grants")).toInt(), 1);

    // Withdrawn while its token is still in memory: the mail server refuses it.
    ASSERT_TRUE(oauth.revoke(refreshToken));
    const auto before = Snapshot();
    Receive();
    ASSERT_EQ(messages.calls.size(), 1);
    QStringList lines = messages.calls[0].text.split(u'\n');
    ASSERT_GE(lines.size(), 2) << messages.calls[0].text.toStdString();
    EXPECT_EQ(lines[0], Rejected);
    EXPECT_TRUE(lines[1].startsWith(OAuthRefusedText())) << lines[1].toStdString();
    EXPECT_EQ(Snapshot(), before);

    // Next time the provider refuses the refresh: the same request to sign in again.
    ForgetAccessTokens();
    Receive();
    ASSERT_EQ(messages.calls.size(), 1);
    lines = messages.calls[0].text.split(u'\n');
    EXPECT_EQ(lines, (QStringList{Rejected, OAuthGrantRefusedText()}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(messages.calls[0].text.contains(refreshToken));
}

// A provider that renews the refresh token at every refresh and withdraws the old one: the renewed
// token is in pop3.vdb (protected) after the run and in memory, so the next start of the program
// still signs in.
class ReceiveWithRotatingOAuth : public ReceiveWithOAuth {
protected:
    ReceiveWithRotatingOAuth() : ReceiveWithOAuth(true) {}
};

TEST_F(ReceiveWithRotatingOAuth, ARenewedSignInIsKeptForTheNextStart)
{
    const QString first = SignInAndStoreEntry();
    SeedMailbox(2);
    OpenOperatorMode();
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 3 new submissions.")});
    const RPOP3Host stored = DecodeRecord<RPOP3Host>(LoadPop3List(ProfileId).value(0));
    ASSERT_TRUE(IsProtectedPassword(stored.OAuthRefreshToken)) << stored.OAuthRefreshToken.toStdString();
    const QString renewed = UnprotectPassword(stored.OAuthRefreshToken);
    EXPECT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, first);
    EXPECT_EQ(op.IncomingRoute.OAuthRefreshToken, stored.OAuthRefreshToken) << "memory follows the file";
    QFile file(ProfileFilePath(ProfileId, StoreFileName::Pop3));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(renewed.toUtf8())) << "never in clear on disk";

    // The next start of the program: no token in memory, and the provider no longer takes the
    // first refresh token.
    ForgetAccessTokens();
    messages.calls.clear();
    OpenOperatorMode();
    ASSERT_TRUE(server.addMessage(MakeSeed(7).raw));
    Receive();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 1 new submissions.")});
    EXPECT_EQ(oauth.stats().value(QStringLiteral("refresh_grants")).toInt(), 2);
}

// A progress window that runs a command while the run is in progress, as a user may: at its first
// update, or as it closes (the messages are stored by then, the run not yet over).
class CommandOnProgress : public ProgressSink {
public:
    enum class When { FirstUpdate, Closing };
    CommandOnProgress(CommandRegistry& commands, QString command, When when = When::FirstUpdate)
        : commands_(commands), command_(std::move(command)), when_(when)
    {
    }
    void SetProgress(int, const QString&, const QString&) override
    {
        if (when_ == When::FirstUpdate && !std::exchange(ran_, true))
            commands_.Run(command_);
    }
    void ShowProgress() override {}
    void CloseProgress() override
    {
        if (when_ == When::Closing && !std::exchange(ran_, true))
            commands_.Run(command_);
    }
    [[nodiscard]] bool CancelRequested() const override { return false; }

private:
    CommandRegistry& commands_;
    QString command_;
    When when_;
    bool ran_ = false;
};

TEST_F(ReceiveFromDovecot, LeavingOperatorModeDuringTheRunStoresAndDeletesNothing)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    SeedMailbox(3);
    OpenOperatorMode();
    CommandOnProgress leave(commands, QStringLiteral("actSubmMain01"));
    SubmissionReceiver during(op, commands, {messages, loading, &leave, agents});
    Pop3ReceiveOptions options;
    during.SetPop3Options(options);

    Receive();

    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_TRUE(messages.calls[0].text.startsWith(QStringLiteral("Operator mode was left"))) << messages.calls[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(ProfileFilePath(ProfileId, StoreFileName::SubmTemp)));
    EXPECT_EQ(server.storedMessages().size(), 6);
}

TEST_F(ReceiveFromDovecot, SecondReceiveDuringARunIsRefusedAndTheRunCountsWhatItStored)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    SeedMailbox(3);
    OpenOperatorMode();
    CommandOnProgress again(commands, QStringLiteral("actSubmMain02"), CommandOnProgress::When::Closing);
    SubmissionReceiver during(op, commands, {messages, loading, &again, agents});
    Pop3ReceiveOptions options;
    options.extraCaCertificates = {TestCertificates::instance().certificate()};
    during.SetPop3Options(options);

    Receive();

    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("Another mail run is in progress."),
                                           QStringLiteral("You have 4 new submissions.")}));
    EXPECT_EQ(StoredSubmissions().size(), 4);
    EXPECT_EQ(server.storedMessages().size(), 2);
}

// A progress window whose Cancel was pressed.
class CancelledProgress : public ProgressSink {
public:
    void SetProgress(int, const QString&, const QString&) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    [[nodiscard]] bool CancelRequested() const override { return true; }
};

TEST_F(ReceiveFromDovecot, CancelShowsTheSentenceAloneAndKeepsEverything)
{
    SetDelOrder(QStringLiteral("read"));
    SetPassword(DovecotServer::password());
    SeedMailbox(2);
    OpenOperatorMode();
    CancelledProgress cancelled;
    SubmissionReceiver during(op, commands, {messages, loading, &cancelled, agents});
    const auto before = Snapshot();

    Receive();

    EXPECT_EQ(MessageTexts(), QStringList{Rejected});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(server.storedMessages().size(), 5);
}

// A server that refuses DELE once the messages are stored: a fault Dovecot will not produce.
TEST_F(OperatorFixture, DeletionRefusedAfterTheStoreKeepsTheFormsAndSaysSo)
{
    const QString body = Submission(QStringLiteral("x"), QStringLiteral("a@x.org")).Body;
    ScriptedServer server({"S: +OK ready", "C: USER form", "S: +OK", "C: PASS secret", "S: +OK", "C: CAPA", "S: -ERR",
                           "C: STAT", "S: +OK 1 40", "C: LIST", "S: +OK", "S: 1 40", "S: .", "C: LIST 1",
                           "S: +OK 1 40", "C: RETR 1", "S: +OK", "S: Message-Id: <m1@x>", "S: From: a@x.org", "S: ",
                           "S: " + body, "S: .", "C: DELE 1", "S: -ERR mailbox locked", "[drop]"});
    ASSERT_TRUE(server.isListening());
    WriteUsableProfile();
    WriteProfileFile(StoreFileName::Pop3,
                     {Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"), QStringLiteral("127.0.0.1"), server.port())});
    WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=read")});
    OpenOperatorMode();

    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));

    ASSERT_EQ(messages.calls.size(), 1);
    const QStringList lines = messages.calls[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 3) << messages.calls[0].text.toStdString();
    EXPECT_EQ(lines[0], Rejected);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("mailbox locked"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("You have 1 new submissions; they are stored but not deleted at the server."));
    ASSERT_EQ(StoredSubmissions().size(), 1);
    EXPECT_EQ(StoredSubmissions()[0].Email, QStringLiteral("a@x.org"));
    EXPECT_EQ(list.rows.size(), 1);
}

class ReceiveFromAgent : public OperatorFixture {
protected:
    void SetUp() override
    {
        agents.SetInstalled(MailAgent::MsOutlook, true);
        agents.Outlook().applicationAvailable = true;
        WriteUsableProfile();
        WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("msoutlook"), QStringLiteral("yes"))});
        WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=read")});
        const QDateTime when(QDate(2026, 12, 1), QTime(8, 0));
        agents.Outlook().AddInboxItem({QStringLiteral("E1"), QStringLiteral("Order"), when,
                                       Submission(QStringLiteral("x"), QStringLiteral("a@x.org"), QStringLiteral("A")).Body});
        agents.Outlook().AddInboxItem({QStringLiteral("E2"), QStringLiteral("Other"), when, QStringLiteral("no marker")});
        agents.Outlook().AddInboxItem({QStringLiteral("E3"), QStringLiteral("Order"), when,
                                       Submission(QStringLiteral("y"), QStringLiteral("b@x.org")).Body});
        OpenOperatorMode();
    }
};

TEST_F(ReceiveFromAgent, StoresUnderTheLoadingWindowThenDeletesTheStoredItems)
{
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 2 new submissions.")});
    EXPECT_EQ(loading.events, QStringList({QStringLiteral("show"), QStringLiteral("close")}));
    const QList<RMailUnitIn> stored = StoredSubmissions();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].Id, QStringLiteral("E1"));
    EXPECT_EQ(stored[0].Name, QStringLiteral("A"));
    EXPECT_EQ(stored[1].Email, QStringLiteral("b@x.org"));
    EXPECT_EQ(stored[1].Name, QStringLiteral("b@x.org"));
    EXPECT_EQ(agents.Outlook().InboxEntryIds(), QStringList{QStringLiteral("E2")});
}

// The forms are stored before anything is deleted; an error while deleting still ends with the
// count and the rebuilt list, then shows the error. What stayed in the Inbox is found stored
// by the next receive and goes then.
TEST_F(ReceiveFromAgent, ErrorWhileDeletingStillCountsAndListsTheStoredForms)
{
    agents.Outlook().failDeleting = true;
    EXPECT_THROW(commands.Run(QStringLiteral("actSubmMain02")), MailError);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 2 new submissions.")});
    EXPECT_EQ(loading.messagesShownBefore, QList<qsizetype>({0, 0}));
    EXPECT_EQ(StoredSubmissions().size(), 2);
    EXPECT_EQ(list.rows.size(), 2);
    EXPECT_EQ(Caption(QStringLiteral("actRecordsTotal")), QStringLiteral("Total forms : 2"));
    EXPECT_EQ(agents.Outlook().InboxCount(), 3);

    agents.Outlook().failDeleting = false;
    messages.calls.clear();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(StoredSubmissions().size(), 2);
    EXPECT_EQ(agents.Outlook().InboxEntryIds(), QStringList{QStringLiteral("E2")});
}

TEST_F(ReceiveFromAgent, ProfileFolderRemovedMeanwhileIsMadeAgainForTheStore)
{
    ASSERT_TRUE(QDir(op.ProfileFolder).removeRecursively());
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 2 new submissions.")});
    EXPECT_EQ(StoredSubmissions().size(), 2);
    EXPECT_EQ(agents.Outlook().InboxCount(), 1);
}

// Outlook Express dates each message by the moment it is read, so a second receive a second later
// gives the same message another Date: it is still the same submission.
TEST_F(OperatorFixture, ExpressMessagesKeptAtTheSourceAreStoredOnceThoughTheirDateChanges)
{
    agents.SetInstalled(MailAgent::OutlookExpress, true);
    agents.SetMapiLibraryPresent(true);
    WriteUsableProfile();
    WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("msexpress"), QStringLiteral("yes"))});
    WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("DelOrder=no")});
    agents.Mapi().AddMessage(QStringLiteral("Order"), Submission(QStringLiteral("x"), QStringLiteral("a@x.org")).Body,
                             QStringLiteral("Form"), QStringLiteral("form@site.example"));
    OpenOperatorMode();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    ASSERT_EQ(MessageTexts(), QStringList{QStringLiteral("You have 1 new submissions.")});
    const QDateTime firstRead = StoredSubmissions().value(0).Date;
    while (DateTimeToRecordText(QDateTime::currentDateTime()) == DateTimeToRecordText(firstRead))
        QThread::msleep(50);
    messages.calls.clear();

    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));

    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("No new submissions were found.")});
    EXPECT_EQ(StoredSubmissions().size(), 1);
    EXPECT_EQ(agents.Mapi().store.size(), 1u);
}

TEST_F(ReceiveFromAgent, UnavailableAgentShowsOnlyTheSentenceOnceTheLoadingWindowHasClosed)
{
    agents.Outlook().inboxAvailable = false;
    const auto before = Snapshot();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    EXPECT_EQ(MessageTexts(), QStringList{Rejected});
    EXPECT_EQ(loading.events, QStringList({QStringLiteral("show"), QStringLiteral("close")}));
    EXPECT_EQ(loading.messagesShownBefore, QList<qsizetype>({0, 0}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(agents.Outlook().InboxCount(), 3);
}

} // namespace
} // namespace velmora::test
