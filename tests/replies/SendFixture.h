/*
 * Gives the send tests a fixture whose SetUp ends a test before its body when the SMTP server
 * cannot start. Its helpers write the route and keep settings into the profile files and build
 * forms; tests write these before opening operator mode. The controller member shares the base
 * fixture's op, commands, messages and agents with the recording progress and status, so a run can
 * go through the command or be called directly.
 */
#pragma once
// "Send replies" against the real aiosmtpd: the reply fixture with a started SMTP server, the
// profile's route pointed at it, and the controller under test.

#include "ReplyFixture.h"

#include "mailsupport/RecordingProgress.h"
#include "mailsupport/SmtpServer.h"
#include "submissions/replies/SendRepliesController.h"
#include "foundation/StatusPort.h"

#include <QJsonArray>

namespace velmora::test {

// A missing or non-string member gives an empty string, so a check on it fails rather than throws.
inline QString Field(const QJsonObject& o, const char* name)
{
    return o.value(QLatin1String(name)).toString();
}

// An index past the end of "parts" gives an undefined value and so an empty object.
inline QJsonObject Part(const ReceivedSmtpMessage& m, int i)
{
    return m.summary.value(QStringLiteral("parts")).toArray().at(i).toObject();
}

// The status bar's notes, in order.
struct RecordingStatus : StatusPort {
    // Each text is appended, so a test compares the whole sequence of notes and also sees how many
    // there were.
    void ShowStatus(const QString& text) override { notes.append(text); }
    QStringList notes;
};

class SendFixture : public ReplyFixture {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error().toStdString(); }

    // The profile's route is the test server's plain listener.
    void UseServerRoute()
    {
        RSMTPHost route;
        route.Id = QStringLiteral("smtp1");
        route.Name = QStringLiteral("Local");
        route.Host = QStringLiteral("127.0.0.1");
        route.Port = server.startTlsPort();
        route.MailAgent = QStringLiteral("Velmora");
        route.Default = QStringLiteral("yes");
        route.SenderEmail = QStringLiteral("owner@example.org");
        route.Security = QStringLiteral("none");
        // The file holds this one route, marked Default, written before operator mode is opened.
        WriteProfileFile(StoreFileName::Smtp, {EncodeRecord(route)});
    }
    // Both arguments go in as written, e.g. Keep("yes", "no") writes KeepInput=yes, KeepOutput=no
    // and DelOrder=no.
    void Keep(const char* input, const char* output)
    {
        WriteProfileFile(StoreFileName::GeneralSet, {QStringLiteral("KeepInput=%1").arg(QLatin1String(input)),
                                                     QStringLiteral("KeepOutput=%1").arg(QLatin1String(output)),
                                                     QStringLiteral("DelOrder=no")});
    }
    // Prepares replies to all forms from the default template and sends them.
    void ReplyToAllAndSend()
    {
        EditorOk();
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain04")));
        // Clearing the recorded calls between the two commands leaves only what the send shows.
        messages.calls.clear();
        ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain03")));
    }
    // Numbers run from 1, and refusedAt is compared as text: Forms(5, "3") gives Ids m1 to m5 with
    // visitor1, visitor2, refused3, visitor4 and visitor5. The city holds text shaped like a tag,
    // which the send tests expect to arrive verbatim.
    QList<RMailUnitIn> Forms(int count, const QString& refusedAt = QString())
    {
        QList<RMailUnitIn> forms;
        for (int i = 1; i <= count; ++i) {
            const QString email = QString::number(i) == refusedAt ? QStringLiteral("refused%1@example.org").arg(i)
                                                                  : QStringLiteral("visitor%1@example.org").arg(i);
            forms.append(Form(QStringLiteral("m%1").arg(i), email, QStringLiteral("Jørgen Ærø %1").arg(i),
                              QStringLiteral("Tromsø <!=name>")));
        }
        return forms;
    }

    SmtpServer server{QStringLiteral("owner"), QStringLiteral("secret")};
    RecordingProgress progress;
    RecordingStatus status;
    // Declared after server, progress and status, so the references it takes are to members
    // already constructed.
    SendRepliesController sending{op, commands, {messages, progress, agents, &status}};
};

} // namespace velmora::test
