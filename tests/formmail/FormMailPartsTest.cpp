// The handler's parts: the body it writes for a browser without scripts (read back by the
// program's own body reader), the configuration's values, the spool and the hourly limit.
#include "FormMailFixture.h"
#include "foundation/QtPrinters.h"
#include "formmail/FormMailBody.h"
#include "formmail/FormMailSend.h"
#include "formmail/RateLimit.h"
#include "foundation/BodyFormat.h"

#include <QFile>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmora::formmail::test {
namespace {

// The posted list mixes a value with a line break and a header-like tail, non-ASCII text in a
// value and in a name, values that spell the section marks, two empty values and the two fields
// recipient and website. The expected section list leaves out recipient and website and keeps the
// rest in posting order.
TEST(FormMailBody, WhatAVisitorTypedIsReadBackUnchangedByTheProgramsReader)
{
    const PostedFields fields{
        {QStringLiteral("tbID"), kFormId},
        {QStringLiteral("email"), QStringLiteral("ann@example.net")},
        {QStringLiteral("name"), QStringLiteral("Zoë 山田\r\nBcc: x@example.com")},
        {QStringLiteral("recipient"), QStringLiteral("victim@example.com")},
        {QStringLiteral("website"), QString()},
        {QStringLiteral("comment"), QStringLiteral("a </!email> b <!name>c</!name> <!tbID>other</!tbID>")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("Größe"), QStringLiteral("1,80 m")},
    };
    const QString body = BuildBody(kFormId, fields);
    EXPECT_EQ(GetSectionNames(body),
              (QStringList{QStringLiteral("tbID"), QStringLiteral("email"), QStringLiteral("name"), QStringLiteral("comment"),
                           QStringLiteral("empty"), QStringLiteral("Größe")}));
    // The comment value carries its own tbID section, so this check shows that the escaped copy
    // never takes the place of the real one.
    EXPECT_EQ(GetFieldValue(QStringLiteral("tbID"), body), kFormId);
    EXPECT_TRUE(HoldsIdentifier(body, kFormId));
    for (const PostedField& f : fields) {
        if (IsPageField(f.name))
            continue;
        // A value keeps every character; only the two section marks get a space inside.
        QString expected = f.value;
        // For example "<!name>c</!name>" is expected back as "< !name>c</ !name>", so visitor text
        // can neither open nor close a section, while the CR LF in the name and the empty values
        // come back as they were posted.
        expected.replace(QLatin1String("</!"), QLatin1String("</ !")).replace(QLatin1String("<!"), QLatin1String("< !"));
        EXPECT_EQ(GetFieldValue(f.name, body), expected) << f.name.toStdString();
    }
}

TEST(FormMailBody, TheIdentifierSectionIsRecognisedOnlyWhenItIsThisForms)
{
    // The first two rows hold only if that literal equals kFormId. A section may follow other
    // text, but a foreign value, a missing close, a close mark before the open, or an empty body
    // is not recognised.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("<!tbID>Vm7kQx2p</!tbID>\r\n<!name>Ann</!name>"), true},
        {QStringLiteral("junk <!tbID>Vm7kQx2p</!tbID>"), true},
        {QStringLiteral("<!tbID>other</!tbID>"), false},
        {QStringLiteral("<!tbID>Vm7kQx2p"), false},
        {QStringLiteral("</!tbID><!tbID>Vm7kQx2p</!tbID>"), false},
        {QString(), false},
    };
    for (const auto& [body, holds] : cases) {
        EXPECT_EQ(HoldsIdentifier(body, kFormId), holds) << body.toStdString();
        // Each row is also read through the full reader, so the quick check and GetFieldValue
        // cannot disagree on which bodies belong to this form.
        EXPECT_EQ(GetFieldValue(QStringLiteral("tbID"), body) == kFormId, holds) << "agrees with the reader";
    }
}

TEST(FormMailConfigFile, ReadsEveryValue)
{
    FormMailConfig config;
    QString reason;
    // The text mixes CR LF and LF line endings. Recipients are split on commas with the space
    // before the comma dropped, returns are split on spaces, and the password keeps its inner
    // space.
    ASSERT_TRUE(ParseConfig("[form A1]\r\nrecipient = a@example.org ,b@example.org\nsender = s@example.org\n"
                            "subject = Sign-up\nreturn = https://x.example/ https://x.example/t\n"
                            "[form B2]\nrecipient = c@example.org\nsender = s@example.org\n"
                            "[smtp]\nhost = mail.example\nport = 465\nsecurity = TLS\nlogin = u\npassword = p w\n"
                            "[limits]\nmax_request_bytes = 2048\nper_address_per_hour = 7\nspool = /srv/spool\n",
                            config, reason))
        << reason.toStdString();
    ASSERT_EQ(config.forms.size(), 2);
    EXPECT_EQ(config.form(QStringLiteral("A1"))->recipients, (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_EQ(config.form(QStringLiteral("A1"))->subject, QStringLiteral("Sign-up"));
    EXPECT_EQ(config.form(QStringLiteral("A1"))->returns, (QStringList{"https://x.example/", "https://x.example/t"}));
    EXPECT_EQ(config.form(QStringLiteral("B2"))->recipients, QStringList{"c@example.org"});
    EXPECT_EQ(config.form(QStringLiteral("a1")), nullptr) << "identifiers are matched exactly";
    EXPECT_EQ(config.smtp.host, QStringLiteral("mail.example"));
    EXPECT_EQ(config.smtp.port, 465);
    EXPECT_EQ(config.smtp.security, TransportSecurity::Tls);
    EXPECT_EQ(config.smtp.password, QStringLiteral("p w"));
    EXPECT_EQ(config.maxRequestBytes, 2048);
    EXPECT_EQ(config.perAddressPerHour, 7);
    EXPECT_EQ(config.spool, QStringLiteral("/srv/spool"));
}

TEST(FormMailConfigFile, TheConfigurationIsNamedByTheEnvironmentElseTheFixedPath)
{
    // The variable is cleared before and after, so the result does not depend on the shell and no
    // later test inherits the override.
    qunsetenv("VELMORA_FORMMAIL_CONFIG");
    EXPECT_EQ(ConfigPath(), QStringLiteral("/etc/velmora/formmail.conf"));
    qputenv("VELMORA_FORMMAIL_CONFIG", "/srv/forms.conf");
    EXPECT_EQ(ConfigPath(), QStringLiteral("/srv/forms.conf"));
    qunsetenv("VELMORA_FORMMAIL_CONFIG");
}

TEST(FormMailSendmail, TheArgumentsAreFixedAndCarryOnlyConfiguredAddresses)
{
    ComposedMail mail{QStringLiteral("forms@example.org"), {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}, "x"};
    // The well-known sendmail options work like this: -oi keeps a line holding a single dot from
    // ending the message, -f sets the envelope sender, and "--" ends the options so no recipient
    // can be read as one. Only the mail's own sender and recipients follow.
    EXPECT_EQ(SendmailArguments(mail), (QStringList{"-oi", "-f", "forms@example.org", "--", "a@example.org", "b@example.org"}));
}

// The wire form differs only by the number in its subject, so delivered mails can be told apart
// and compared in order.
ComposedMail Mail(int n)
{
    return ComposedMail{QStringLiteral("forms@example.org"), {QStringLiteral("owner@example.org")},
                        "Subject: " + QByteArray::number(n) + "\r\n\r\nbody\r\n"};
}

TEST(FormMailSpoolFiles, AFileIsWrittenPrivatelyReadBackWholeAndRemovedOnlyOnceSent)
{
    QTemporaryDir dir;
    // The spool lives in a subfolder that the fresh temporary directory does not have yet, which
    // prepare must deal with. The later tests use the directory itself and do not call prepare.
    const Spool spool(dir.filePath(QStringLiteral("spool")));
    QString reason;
    ASSERT_TRUE(spool.prepare(reason)) << reason.toStdString();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(spool.add(Mail(i), reason), nullptr) << reason.toStdString();
    const QStringList names = spool.waiting();
    ASSERT_EQ(names.size(), 3);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(spool.folder() + QLatin1Char('/') + names[0]).constData(), &st), 0);
    // The file's permission bits must be owner read and write only, and no tmp- file may be left
    // over once add has returned.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(spool.folder()).entryList(QDir::Files).filter(QStringLiteral("tmp-")).size(), 0);

    // The server takes the first and refuses the second: the rest waits, in order.
    QList<QByteArray> delivered;
    int calls = 0;
    // Only the second call fails, yet sent is 1 and left is 2. So the flush stops at the first
    // refusal, and the third mail is not tried; both files stay for a later flush.
    FlushResult result = spool.flush([&](const ComposedMail& m) {
        if (++calls == 2)
            return MailResult{MailErrorKind::Protocol, QStringLiteral("451 try later"), {}};
        delivered.append(m.wire);
        EXPECT_EQ(m.recipients, QStringList{QStringLiteral("owner@example.org")});
        return MailResult{};
    });
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.left, 2);
    EXPECT_TRUE(result.error.contains(QStringLiteral("451")));
    result = spool.flush([&](const ComposedMail& m) {
        delivered.append(m.wire);
        return MailResult{};
    });
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.left, 0);
    // The refused mail went out on the second flush ahead of the third, so the waiting order
    // survives a failure.
    EXPECT_EQ(delivered, (QList<QByteArray>{Mail(0).wire, Mail(1).wire, Mail(2).wire}));
    EXPECT_TRUE(spool.waiting().isEmpty());
}

TEST(FormMailSpoolFiles, AFileHeldByItsWriterOrADamagedFileIsNotSentByAFlush)
{
    QTemporaryDir dir;
    const Spool spool(dir.path());
    QString reason;
    // Keeping the returned entry alive holds its file, and the flush must leave that file alone.
    std::unique_ptr<SpoolEntry> held = spool.add(Mail(1), reason);
    ASSERT_NE(held, nullptr);
    // A file with a spool-style name but content that is not a spool file is written straight into
    // the folder.
    QFile damaged(dir.filePath(QStringLiteral("0000000000000-1-0.mail")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a spool file");
    damaged.close();
    ASSERT_NE(spool.add(Mail(2), reason), nullptr);

    QList<QByteArray> delivered;
    const auto record = [&](const ComposedMail& m) {
        delivered.append(m.wire);
        return MailResult{};
    };
    const FlushResult result = spool.flush(record);
    EXPECT_EQ(delivered, QList<QByteArray>{Mail(2).wire});
    // left counts both the held file and the damaged one, and error reports the problem, while
    // only Mail(2) was delivered.
    EXPECT_EQ(result.left, 2);
    EXPECT_FALSE(result.error.isEmpty());
    // Once the holder removes its own file, only the damaged file is still listed, because no
    // flush deletes it.
    ASSERT_TRUE(held->remove(reason));
    held.reset();
    EXPECT_EQ(spool.waiting(), QStringList{QStringLiteral("0000000000000-1-0.mail")});
}

TEST(FormMailSpoolFiles, ConcurrentFlushesSendEveryFileOnce)
{
    QTemporaryDir dir;
    const Spool spool(dir.path());
    QString reason;
    const int count = 60;
    for (int i = 0; i < count; ++i)
        ASSERT_NE(spool.add(Mail(i), reason), nullptr);
    // The mutex guards only the shared list; the four flushes run at the same time on one spool.
    QMutex mutex;
    QList<QByteArray> delivered;
    const auto flushOnce = [&] {
        return spool.flush([&](const ComposedMail& m) {
            QMutexLocker lock(&mutex);
            delivered.append(m.wire);
            return MailResult{};
        });
    };
    QList<QFuture<FlushResult>> runs;
    for (int i = 0; i < 4; ++i)
        runs.append(QtConcurrent::run(flushOnce));
    int sent = 0;
    for (auto& run : runs)
        sent += run.result().sent;
    // Taken together, the summed counts, the list size and the set size show that each of the 60
    // files was sent by exactly one flush. None was sent twice and none was left behind.
    EXPECT_EQ(sent, count);
    QSet<QByteArray> unique(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered.size(), count);
    EXPECT_EQ(unique.size(), count);
    EXPECT_TRUE(spool.waiting().isEmpty());
}

TEST(FormMailRateLimit, CountsPerAddressWithinTheHourAndStaysBounded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ratelimit"));
    QString reason;
    // Only the offsets from t0 matter. The limit passed here is 2 per hour.
    const qint64 t0 = 1'800'000'000;
    QList<RateVerdict> verdicts;
    for (int i = 0; i < 3; ++i)
        verdicts.append(CountSubmission(file, "192.0.2.1", 2, t0 + i, reason));
    verdicts.append(CountSubmission(file, "192.0.2.2", 2, t0 + 3, reason));
    verdicts.append(CountSubmission(file, "192.0.2.1", 2, t0 + 3600, reason)); // the first left the hour
    verdicts.append(CountSubmission(file, "192.0.2.1", 2, t0 + 3600, reason));
    // Trace: the first address is allowed at t0 and t0+1 and refused at t0+2, and the second
    // address keeps its own count. At t0+3600 the t0 entry has left the hour and only t0+1
    // remains, so one more submission is allowed and the next is refused. That holds only because
    // the refused submission at t0+2 was never recorded.
    EXPECT_EQ(verdicts, (QList<RateVerdict>{RateVerdict::Allowed, RateVerdict::Allowed, RateVerdict::Refused,
                                            RateVerdict::Allowed, RateVerdict::Allowed, RateVerdict::Refused}));

    const int bound = 40;
    // Fifty different addresses, each with a limit of 1, are counted with a bound of 40 on how
    // many lines the state file keeps.
    for (int i = 0; i < bound + 10; ++i)
        ASSERT_EQ(CountSubmission(file, "2001:db8::" + QByteArray::number(i, 16), 1, t0 + 4000, reason, bound), RateVerdict::Allowed);
    QFile state(file);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray kept = state.readAll();
    EXPECT_EQ(kept.count('\n'), bound);
    // The last address is number 49, which is 31 in hex. So the file ends with the newest entry,
    // and the ten oldest were dropped.
    EXPECT_TRUE(kept.endsWith("2001:db8::31\n")) << "the newest are kept";
}

TEST(FormMailRateLimit, OnlyAddressLikeClientKeysAreKept)
{
    // A key is lower-cased. An empty value, one holding a line break or space, and one 80
    // characters long all become "unknown".
    const QList<std::pair<QByteArray, QByteArray>> cases{
        {"192.0.2.1", "192.0.2.1"}, {"2001:DB8::1", "2001:db8::1"}, {"", "unknown"},
        {"1.2.3.4\n5 x", "unknown"}, {QByteArray(80, '1'), "unknown"}};
    for (const auto& [in, key] : cases)
        EXPECT_EQ(ClientKey(in), key) << in.constData();
}

} // namespace
} // namespace velmora::formmail::test
