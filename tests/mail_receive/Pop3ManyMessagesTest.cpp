// Many messages from a real Dovecot server: the route, which parses on a worker while it reads,
// keeps exactly the units, order and deletions that parsing each message in turn gives, also
// with unreadable messages, duplicates and a cancel in the middle.
#include "mail/message/MailAcceptance.h"
#include "mail/message/MimeReader.h"
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/RecordingProgress.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::DovecotServer;
using test::RecordingProgress;

const QString kManyMarker = QStringLiteral("PROF-MANY");
const QString kHost = QStringLiteral("localhost");
constexpr int kMessages = 300;
constexpr int kLargeAt = 149; // a 4 MB form, the last one fetched before the cancel below

QByteArray withCrlf(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text;
}

QByteArray form(int i, const QByteArray& id, const QByteArray& profile, const QByteArray& note, bool dated = true)
{
    const QByteArray n = QByteArray::number(i);
    QByteArray head = "From: Visitor " + n + " <v" + n + "@example.org>\nSender: Web <www@site.example>\n"
                      "To: form@site.example\n";
    if (dated)
        head += "Date: Mon, 14 Dec 2026 09:" + QByteArray::number(10 + i % 50) + ":00 +0100\n";
    if (!id.isEmpty())
        head += "Message-Id: " + id + "\n";
    head += "Subject: =?utf-8?Q?Anfrage_" + n + "_=C3=BC?=\nMIME-Version: 1.0\n";
    const QByteArray text = "[profile]\n" + profile + "\n[email]\nv" + n + "@example.org\n[message]\n" + note
        + "\n.a line the server byte-stuffs\n";
    if (i % 3 != 0)
        return withCrlf(head + "Content-Type: text/plain; charset=utf-8\n\n" + text);
    return withCrlf(head + "Content-Type: multipart/alternative; boundary=\"B" + n + "\"\n\n--B" + n
                + "\nContent-Type: text/plain; charset=utf-8\n\n" + text + "--B" + n
                + "\nContent-Type: text/html; charset=utf-8\n\n<p>" + note + "</p>\n--B" + n + "--\n");
}

// The mailbox: forms of the profile, mixed with forms of another profile, messages without an id,
// unreadable bytes, exact duplicates, a second form under an id already used, forms without a date
// and one large form.
QList<QByteArray> manyMessagesMailbox()
{
    const QByteArray marker = kManyMarker.toLatin1();
    QList<QByteArray> messages;
    for (int i = 0; i < kMessages; ++i) {
        const QByteArray id = "<m" + QByteArray::number(i) + "@forms.example>";
        if (i == kLargeAt) // still being parsed when the reader has fetched it and Cancel is pressed
            messages << form(i, id, marker, QByteArray("a long pasted text ").repeated(200000));
        else if (i % 37 == 5)
            messages << withCrlf("\xff\xfe\x01 not a message at all " + marker + "\n\x80\x81\n");
        else if (i % 41 == 7)
            messages << messages.last(); // the same message again
        else if (i % 53 == 11)
            messages << form(i, "<m" + QByteArray::number(i - 1) + "@forms.example>", marker, "a second form");
        else if (i % 31 == 13)
            messages << form(i, id, marker, "no date: the time of arrival stands in", false);
        else if (i % 29 == 3)
            messages << form(i, {}, marker, "no id");
        else if (i % 10 == 9)
            messages << form(i, id, "OTHER-PROFILE", "for someone else");
        else
            messages << form(i, id, marker, "please call back about order " + QByteArray::number(i));
    }
    return messages;
}

// Every field of a unit, so two lists compare in full.
QString describe(const TMailUnit& u)
{
    return QStringList{u.Source, u.MessageId, u.FromAddress, u.FromName, u.RecipientAddress, u.RecipientName,
                       u.Subject, u.Date.toString(Qt::ISODateWithMs), u.Body}
        .join(QLatin1Char('|'));
}

QStringList describe(const TMailUnitList& list)
{
    QStringList rows;
    for (const auto& u : list)
        rows << describe(*u);
    return rows;
}

struct Sequential {
    QStringList units;
    QList<bool> dateless; // per unit: no date of its own, so the route gives it the time of arrival
    QList<QByteArray> left; // what stays at the server when the accepted messages are deleted
};

// Parsing the first `count` messages one after the other, as a route without a worker would.
Sequential parseInTurn(const QList<QByteArray>& messages, qsizetype count)
{
    TMailUnitList list;
    QSet<QString> known;
    Sequential out;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        bool accepted = false;
        if (i < count) {
            const ReceivedMessage m = MimeReader::Read(messages[i], kManyMarker);
            auto unit = std::make_unique<TMailUnit>();
            unit->Source = kHost;
            unit->MessageId = m.messageId;
            unit->FromAddress = m.fromAddress;
            unit->FromName = m.fromName;
            unit->RecipientAddress = m.senderAddress;
            unit->RecipientName = m.senderName;
            unit->Subject = m.subject;
            unit->Date = m.date;
            unit->Body = m.body;
            const bool dateless = !m.date.isValid();
            accepted = AcceptReceivedUnit(list, known, std::move(unit), kManyMarker);
            if (accepted)
                out.dateless << dateless;
        }
        if (!accepted)
            out.left << messages[i];
    }
    out.units = describe(list);
    return out;
}

// describe(), with the date of each unit the model has as dateless checked to be a time of arrival
// (since `since`) and left out, as the model leaves it.
QStringList describeArrived(const TMailUnitList& list, const QList<bool>& dateless, const QDateTime& since)
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList rows;
    for (size_t i = 0; i < list.size(); ++i) {
        TMailUnit unit = *list[i];
        if (qsizetype(i) < dateless.size() && dateless[qsizetype(i)]) {
            EXPECT_TRUE(unit.Date >= since && unit.Date <= now) << i;
            unit.Date = QDateTime();
        }
        rows << describe(unit);
    }
    return rows;
}

struct ManyCase {
    const char* name;
    bool deleteFlag;
    int cancelAfter; // messages fetched before Cancel is pressed; negative: never
};

void PrintTo(const ManyCase& c, std::ostream* os) { *os << c.name; }

class Pop3ManyMessages : public ::testing::TestWithParam<ManyCase> {};

TEST_P(Pop3ManyMessages, GivesWhatParsingInTurnGives)
{
    const ManyCase& c = GetParam();
    if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << qPrintable(reason);
    DovecotServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.error());
    const QList<QByteArray> messages = manyMessagesMailbox();
    for (const QByteArray& raw : messages)
        ASSERT_TRUE(server.addMessage(raw));
    const bool cancelled = c.cancelAfter >= 0;
    const Sequential expected = parseInTurn(messages, cancelled ? c.cancelAfter : messages.size());
    ASSERT_GT(expected.units.size(), 100);

    const QDateTime before = QDateTime::currentDateTime();
    RecordingProgress progress(c.cancelAfter);
    QStringList given;
    qsizetype inMailboxDuringStore = -1;
    Pop3ReceiveOptions options;
    options.progress = &progress;
    options.storeBeforeDelete = [&](const TMailUnitList& accepted, QString&) {
        given = describeArrived(accepted, expected.dateless, before);
        inMailboxDuringStore = server.storedMessages().size();
        return true;
    };
    TMailUnitList list;
    const RouteOutcome outcome = ReceivePop3Mail(list, kManyMarker, server.plainPort(), kHost, DovecotServer::login(),
                                                 DovecotServer::password(), c.deleteFlag, options);
    const MailResult& result = outcome.result;
    EXPECT_EQ(outcome.ok(), !cancelled) << qPrintable(result.text);

    EXPECT_EQ(result.kind, cancelled ? MailErrorKind::Cancelled : MailErrorKind::None);
    ASSERT_TRUE(expected.dateless.contains(true));
    EXPECT_EQ(describeArrived(list, expected.dateless, before), expected.units);
    const bool stores = c.deleteFlag && !cancelled;
    EXPECT_EQ(given, stores ? expected.units : QStringList());
    EXPECT_EQ(inMailboxDuringStore, stores ? messages.size() : -1);
    EXPECT_EQ(server.storedMessages(), stores ? expected.left : messages);
}

INSTANTIATE_TEST_SUITE_P(Worker, Pop3ManyMessages,
                         ::testing::Values(ManyCase{"keep", false, -1}, ManyCase{"delete", true, -1},
                                           ManyCase{"cancel_in_the_middle", true, kLargeAt + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
