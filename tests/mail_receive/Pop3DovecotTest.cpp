// The POP3 route end to end against a real Dovecot server seeded with real MIME messages.
#include "mail/message/MailAcceptance.h"
#include "mail/pop3/Pop3Receive.h"
#include "mail/progress/ProgressFigures.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"
#include "mailsupport/TestCertificates.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DovecotServer;
using test::RecordingProgress;
using test::TestCertificates;

// The profile marker handed to the route; the seeded message whose body carries "PROF-XXX" instead
// of this marker is expected to be rejected.
const QString kMarker = QStringLiteral("PROF-7Q2");

// A message with CR LF line ends (so its POP3 size is its size in bytes).
QByteArray crlf(QByteArray text)
{
    // Turning CR LF into LF first keeps existing CR LF pairs from becoming CR CR LF in the next
    // step; for example "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n".
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text;
}

QByteArray message(const QByteArray& id, const QByteArray& subject, const QByteArray& headers, const QByteArray& body)
{
    // 09:30 at +0100 is 08:30 UTC, which the first test checks after converting the date to UTC.
    QByteArray head = "From: Visitor <visitor@example.org>\nTo: form@site.example\nDate: Mon, 14 Dec 2026 09:30:00 +0100\n";
    // An empty id leaves the Message-Id header out entirely; the "No id" message relies on this
    // and is expected to be rejected.
    if (!id.isEmpty())
        head += "Message-Id: " + id + "\n";
    // The lone "\n" between the headers and the body is the blank line that ends the header block,
    // so a non-empty `headers` argument must itself end in "\n".
    return crlf(head + "Subject: " + subject + "\n" + headers + "\n" + body);
}

// One mailbox entry: its raw bytes, whether the route should accept it, and the body the route
// should give it.
struct Seeded {
    QByteArray raw;
    bool accepted;
    // The single-part bodies keep their final CR LF, while the multipart plain part is expected
    // without one.
    QString body; // expected body of an accepted message
};

// The form of <alt@x>: its plain part holds the marker, its HTML part comes last.
QByteArray alternative()
{
    const QByteArray m = kMarker.toLatin1();
    return message("<alt@x>", "Alternative", "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"A1\"\n",
                   "--A1\nContent-Type: text/plain; charset=utf-8\n\nplain " + m + "\n--A1\n"
                   "Content-Type: text/html; charset=utf-8\n\n<p>html " + m + "</p>\n--A1--\n");
}

QList<Seeded> mailbox()
{
    const QByteArray m = kMarker.toLatin1();
    // The seeding order is the server order and also the expected order of accepted units. Entry 5
    // repeats entry 0 exactly and is rejected, entry 6 reuses <alt@x> with another body and is
    // accepted, entry 7 has no id and entry 8 lacks the marker, so six of the nine entries are
    // accepted.
    return {
        {alternative(), true, "plain " + kMarker},
        {message("<qp@x>", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=",
                 "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
                 "Stra=C3=9Fe " + m + " =\nweiter\n"),
         true, QString::fromUtf8("Straße ") + kMarker + QStringLiteral(" weiter\r\n")},
        {message("<b64@x>", "Base64", "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n",
                 QString(QStringLiteral("Ünïcödé ") + kMarker + QStringLiteral("\n")).toUtf8().toBase64() + "\n"),
         true, QString::fromUtf8("Ünïcödé ") + kMarker + QStringLiteral("\r\n")},
        {message("<latin1@x>", "Latin1", "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n",
                 "Fran\xe7ois " + m + "\n"),
         true, QString::fromUtf8("François ") + kMarker + QStringLiteral("\r\n")},
        {message("<utf8@x>", "UTF8", "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n",
                 QString(QStringLiteral("Привет ") + kMarker + QStringLiteral("\n")).toUtf8()),
         true, QStringLiteral("Привет ") + kMarker + QStringLiteral("\r\n")},
        {alternative(), false, {}}, // the same message twice
        {message("<alt@x>", "Second form", "", "second form " + m + "\n"), true, "second form " + kMarker + "\r\n"},
        {message("", "No id", "", "no id " + m + "\n"), false, {}},
        {message("<other@x>", "Other form", "", "another profile PROF-XXX\n"), false, {}},
    };
}

class Pop3Dovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped rather than failed when Dovecot cannot run on this machine.
        if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << qPrintable(reason);
        ASSERT_TRUE(server_.start()) << qPrintable(server_.error());
    }

    void seed(const QList<Seeded>& messages)
    {
        // An ASSERT inside this helper returns only from seed, not from the calling test.
        for (const Seeded& s : messages)
            ASSERT_TRUE(server_.addMessage(s.raw));
    }

    // Starts from options_ so that anything a test puts there, such as storeBeforeDelete, reaches
    // the route, then overrides security, CA trust and progress. The MailResult is kept in result_
    // for the assertions that follow.
    bool receive(TMailUnitList& list, bool deleteFlag, TransportSecurity security = TransportSecurity::None,
                 bool trustTestCa = true, const QString& password = DovecotServer::password())
    {
        Pop3ReceiveOptions options = options_;
        options.security = security;
        // With trustTestCa false no extra CA is added, so the test server's certificate stays
        // unverified and the security cases expect a Tls error.
        if (trustTestCa)
            options.extraCaCertificates = {TestCertificates::instance().certificate()};
        options.progress = &progress_;
        // Implicit TLS goes to the TLS port; None and StartTls both use the plain port.
        const quint16 port = security == TransportSecurity::Tls ? server_.tlsPort() : server_.plainPort();
        const RouteOutcome outcome = ReceivePop3Mail(list, kMarker, port, QStringLiteral("localhost"),
                                                     DovecotServer::login(), password, deleteFlag, options);
        result_ = outcome.result;
        return outcome.ok();
    }

    DovecotServer server_;
    Pop3ReceiveOptions options_;
    RecordingProgress progress_;
    MailResult result_;
};

// Message ids of the received units, in list order.
QStringList ids(const TMailUnitList& list)
{
    QStringList out;
    for (const auto& u : list)
        out << u->MessageId;
    return out;
}

TEST_F(Pop3Dovecot, DecodesRealMessagesAndKeepsThemWithoutDeleteFlag)
{
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    TMailUnitList list;
    ASSERT_TRUE(receive(list, false)) << qPrintable(result_.text) << qPrintable(server_.logText());

    QStringList expectedIds;
    QStringList expectedBodies;
    for (const Seeded& s : seeded) {
        if (s.accepted) {
            // Takes the text after "Message-Id: " (12 characters) up to the next CR, so
            // "Message-Id: <qp@x>\r\n" yields "<qp@x>"; every accepted entry has an id.
            expectedIds << QString::fromLatin1(s.raw.mid(s.raw.indexOf("Message-Id: ") + 12).split('\r').first());
            expectedBodies << s.body;
        }
    }
    EXPECT_EQ(ids(list), expectedIds);
    QStringList bodies;
    for (const auto& u : list)
        bodies << u->Body;
    EXPECT_EQ(bodies, expectedBodies);
    // This assertion guards the dereference of front() below.
    ASSERT_FALSE(list.empty());
    const TMailUnit& first = *list.front();
    EXPECT_EQ(first.Source, QStringLiteral("localhost"));
    EXPECT_EQ(first.FromAddress, QStringLiteral("visitor@example.org"));
    EXPECT_EQ(first.FromName, QStringLiteral("Visitor"));
    EXPECT_EQ(first.Date.toUTC(), QDateTime(QDate(2026, 12, 14), QTime(8, 30), Qt::UTC));
    // Entry 1 is the quoted-printable message, and its subject is a UTF-8 encoded word that must
    // come out decoded.
    EXPECT_EQ(list[1]->Subject, QString::fromUtf8("Grüße"));
    // With the delete flag off, all nine seeded messages stay on the server.
    EXPECT_EQ(server_.storedMessages().size(), seeded.size());
}

TEST_F(Pop3Dovecot, DeleteFlagRemovesOnlyAcceptedMessages)
{
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    TMailUnitList list;
    ASSERT_TRUE(receive(list, true)) << qPrintable(result_.text);

    // Only the rejected entries (5, 7 and 8) should stay, in their seeded order.
    QList<QByteArray> expectedLeft;
    for (const Seeded& s : seeded)
        if (!s.accepted)
            expectedLeft << s.raw;
    EXPECT_EQ(server_.storedMessages(), expectedLeft);
}

// The store callback runs while the mailbox is still whole; what it answers decides whether the
// accepted messages go.
class Pop3DovecotStore : public Pop3Dovecot, public ::testing::WithParamInterface<bool> {};

TEST_P(Pop3DovecotStore, DeletesOnlyAfterTheCallerHasStored)
{
    const bool stored = GetParam();
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    QList<QByteArray> all;
    QList<QByteArray> rejected;
    for (const Seeded& s : seeded) {
        all << s.raw;
        if (!s.accepted)
            rejected << s.raw;
    }
    // -1 stays if the callback never runs.
    qsizetype inMailboxDuringStore = -1;
    QStringList given;
    options_.storeBeforeDelete = [&](const TMailUnitList& accepted, QString& error) {
        // Counting the mailbox inside the callback proves that no DELE has taken effect before the
        // store answers.
        inMailboxDuringStore = server_.storedMessages().size();
        for (const auto& u : accepted)
            given << u->MessageId;
        // The error text is set on both branches but is only expected in the result when the
        // callback returns false.
        error = QStringLiteral("submtemp.vdb could not be written.");
        return stored;
    };
    TMailUnitList list;
    EXPECT_EQ(receive(list, true), stored) << qPrintable(result_.text);
    EXPECT_EQ(result_.kind, stored ? MailErrorKind::None : MailErrorKind::Store);
    EXPECT_EQ(inMailboxDuringStore, seeded.size());
    // Six accepted units arrive even when the store fails.
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(given, ids(list));
    // A failed store leaves everything on the server, accepted messages included.
    EXPECT_EQ(server_.storedMessages(), stored ? rejected : all);
    if (!stored) {
        EXPECT_EQ(result_.text, QStringLiteral("submtemp.vdb could not be written."));
    }
}

// The name generator labels the two instances "stored" and "store_failed".
INSTANTIATE_TEST_SUITE_P(Store, Pop3DovecotStore, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "stored" : "store_failed"); });

// Deleting answered submissions: every message whose Message-Id is listed goes (every message
// under a listed id), every other message stays.
TEST_F(Pop3Dovecot, DeletesExactlyTheListedMessageIds)
{
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    // "<never-seen@x>" matches nothing on the server and must not make the deletion fail.
    const QStringList listed{"<alt@x>", "<latin1@x>", "<never-seen@x>"};
    QList<QByteArray> expectedLeft;
    for (const Seeded& s : seeded) {
        // <alt@x> covers entries 0, 5 and 6 and <latin1@x> covers entry 3, so four messages go and
        // five stay.
        const bool isListed = s.raw.contains("Message-Id: <alt@x>") || s.raw.contains("Message-Id: <latin1@x>");
        if (!isListed)
            expectedLeft << s.raw;
    }
    ASSERT_EQ(expectedLeft.size(), seeded.size() - 4);
    const RouteOutcome deleted = DeletePop3Mail(listed, server_.plainPort(), QStringLiteral("localhost"),
                                                DovecotServer::login(), DovecotServer::password());
    EXPECT_TRUE(deleted.ok()) << qPrintable(deleted.result.text);
    EXPECT_TRUE(deleted.started);
    EXPECT_EQ(server_.storedMessages(), expectedLeft);
}

// A form stored under an Id of its own (Message-Id "~" digest) names the messages with that
// Message-Id whose body, read with the profile's marker, has that digest: only they go.
TEST_F(Pop3Dovecot, ADigestedIdDeletesOnlyTheFormItNames)
{
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    TMailUnitList list;
    ASSERT_TRUE(receive(list, false)) << qPrintable(result_.text);
    // DigestedFormId builds an id from the Message-Id and the received body.
    QStringList altIds; // the two forms under <alt@x>, as receiving names them
    for (const auto& u : list)
        if (u->MessageId == QLatin1String("<alt@x>"))
            altIds << DigestedFormId(u->MessageId, u->Body);
    ASSERT_EQ(altIds.size(), 2);
    // The two <alt@x> forms have different bodies, so their digested ids must differ.
    ASSERT_NE(altIds[0], altIds[1]);

    // Returns the seeded raw messages without the given indices, in server order.
    auto left = [&](const QList<int>& gone) {
        QList<QByteArray> raws;
        for (int i = 0; i < seeded.size(); ++i)
            if (!gone.contains(i))
                raws << seeded[i].raw;
        return raws;
    };
    // Runs a delete with the given marker, so the server reads bodies as the receiving route
    // would.
    auto remove = [&](const QStringList& listed, const QString& marker) {
        Pop3ReceiveOptions options;
        options.marker = marker;
        const RouteOutcome outcome = DeletePop3Mail(listed, server_.plainPort(), QStringLiteral("localhost"),
                                                    DovecotServer::login(), DovecotServer::password(), options);
        result_ = outcome.result;
        return outcome.ok();
    };
    // Without the marker the body of the first form would be its HTML part: no digest matches.
    ASSERT_TRUE(remove({altIds[0], QStringLiteral("<utf8@x>~00000000")}, QString())) << qPrintable(result_.text);
    EXPECT_EQ(server_.storedMessages(), left({}));
    // The first form goes with its exact copy; the second form and the rest stay. Plain ids too.
    ASSERT_TRUE(remove({altIds[0], QStringLiteral("<b64@x>")}, kMarker)) << qPrintable(result_.text);
    // Entries 0 and 5 (the first form and its copy) go, along with entry 2 under its plain id.
    EXPECT_EQ(server_.storedMessages(), left({0, 2, 5}));
    ASSERT_TRUE(remove({altIds[1]}, kMarker)) << qPrintable(result_.text);
    // Now entry 6, the second form under <alt@x>, goes as well.
    EXPECT_EQ(server_.storedMessages(), left({0, 2, 5, 6}));
}

TEST_F(Pop3Dovecot, ProgressFollowsTheFetchedBytes)
{
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    // Progress starts at 0, then moves to the percentage of bytes fetched after each message;
    // sizes of 100 and 300 bytes would give 0, 25 and 100. Since crlf() makes each POP3 size equal
    // the raw size, the raw lengths serve as the totals.
    QList<int> expected{0};
    qint64 total = 0;
    for (const Seeded& s : seeded)
        total += s.raw.size();
    qint64 done = 0;
    for (const Seeded& s : seeded) {
        done += s.raw.size();
        expected << PercentHalfEven(done, total);
    }
    TMailUnitList list;
    ASSERT_TRUE(receive(list, false)) << qPrintable(result_.text);
    EXPECT_EQ(progress_.positions, expected);
    // The progress sink must be closed last.
    EXPECT_EQ(progress_.calls.last(), QStringLiteral("close"));
}

TEST_F(Pop3Dovecot, CancelAfterThreeOfTenDeletesNothing)
{
    QList<Seeded> ten;
    // Ten messages, each carrying the marker and each with its own id.
    for (int i = 0; i < 10; ++i)
        ten << Seeded{message(QStringLiteral("<c%1@x>").arg(i).toLatin1(), "C", "", kMarker.toLatin1() + "\n"), true, {}};
    seed(ten);
    // This progress presses Cancel after three messages have been fetched.
    progress_ = RecordingProgress(3);
    TMailUnitList list;
    EXPECT_FALSE(receive(list, true));
    EXPECT_EQ(result_.kind, MailErrorKind::Cancelled);
    // The three units fetched before the cancel are still returned.
    EXPECT_EQ(ids(list), (QStringList{"<c0@x>", "<c1@x>", "<c2@x>"}));
    // A cancelled run deletes nothing, even though the delete flag is on.
    EXPECT_EQ(server_.storedMessages().size(), 10);
}

TEST_F(Pop3Dovecot, EmptyMailboxGivesTrueAndNothing)
{
    TMailUnitList list;
    EXPECT_TRUE(receive(list, true)) << qPrintable(result_.text);
    EXPECT_TRUE(list.empty());
    // With an empty mailbox, progress reports only the starting 0.
    EXPECT_EQ(progress_.positions, QList<int>{0});
}

TEST_F(Pop3Dovecot, WrongPasswordIsAnAuthenticationError)
{
    seed(mailbox());
    TMailUnitList list;
    EXPECT_FALSE(receive(list, true, TransportSecurity::None, true, QStringLiteral("wrong-pass")));
    EXPECT_EQ(result_.kind, MailErrorKind::Authentication) << qPrintable(result_.text);
    // The error text must not echo the password.
    EXPECT_FALSE(result_.text.contains(QStringLiteral("wrong-pass")));
    EXPECT_TRUE(list.empty());
    // mailbox() is built again only to get its count of nine.
    EXPECT_EQ(server_.storedMessages().size(), mailbox().size());
}

struct SecurityCase {
    const char* name;
    TransportSecurity security;
    bool trustTestCa;
    MailErrorKind kind;
};

class Pop3DovecotSecurity : public Pop3Dovecot, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(Pop3DovecotSecurity, LogsInOnlyOverVerifiedTls)
{
    const SecurityCase& c = GetParam();
    const QList<Seeded> seeded = mailbox();
    seed(seeded);
    // Six of the nine seeded entries are accepted.
    const auto accepted = std::count_if(seeded.begin(), seeded.end(), [](const Seeded& s) { return s.accepted; });
    const bool succeeds = c.kind == MailErrorKind::None;
    TMailUnitList list;
    EXPECT_EQ(receive(list, true, c.security, c.trustTestCa), succeeds);
    EXPECT_EQ(result_.kind, c.kind) << qPrintable(result_.text);
    EXPECT_EQ(qsizetype(list.size()), succeeds ? accepted : 0);
    // On success the delete flag removes the accepted messages and leaves three; on failure all
    // nine stay.
    EXPECT_EQ(server_.storedMessages().size(), succeeds ? seeded.size() - accepted : seeded.size());
}

// Both STARTTLS and implicit TLS are tried, each with and without the test CA trusted.
INSTANTIATE_TEST_SUITE_P(
    Transport, Pop3DovecotSecurity,
    ::testing::Values(SecurityCase{"starttls_trusted", TransportSecurity::StartTls, true, MailErrorKind::None},
                      SecurityCase{"implicit_tls_trusted", TransportSecurity::Tls, true, MailErrorKind::None},
                      SecurityCase{"starttls_unknown_ca", TransportSecurity::StartTls, false, MailErrorKind::Tls},
                      SecurityCase{"implicit_tls_unknown_ca", TransportSecurity::Tls, false, MailErrorKind::Tls}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
