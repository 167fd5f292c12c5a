#pragma once
// Operator mode over the real shell controller, recording views and scripted answers, with the
// data folder (and the password key's config folder) in temporary folders of their own. One
// profile "p1" named "Shop orders" is in the profile list and chosen.

#include "OperatorDoubles.h"
#include "common/FolderSnapshot.h"
#include "mailsupport/QtPrinting.h"
#include "common/ShellStack.h"

#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"
#include "submissions/operator/EmailCorrection.h"
#include "submissions/operator/OperatorController.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/OperatorState.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

// A profile id as the program makes them: unlikely to appear in any other text by chance.
inline const QString ProfileId = QStringLiteral("4711023kqz");

// Record lines of each kind.
inline QString ProfileLine(const QString& id, const QString& name)
{
    RProfileUnit unit;
    unit.Id = id;
    unit.Name = name;
    return EncodeRecord(unit);
}

inline QString FieldLine(const QString& name, const QString& title = QString())
{
    RFormStructUnit field;
    field.FieldName = name;
    field.FieldTitle = title;
    return EncodeRecord(field);
}

inline QString Pop3Line(const QString& id, const QString& isDefault, const QString& host = QStringLiteral("127.0.0.1"),
                        int port = 110)
{
    RPOP3Host row;
    row.Id = id;
    row.Name = QStringLiteral("Mail of ") + id;
    row.Host = host;
    row.Port = port;
    row.Login = QStringLiteral("form");
    row.Password = QStringLiteral("secret");
    row.Default = isDefault;
    row.Security = QStringLiteral("none");
    return EncodeRecord(row);
}

inline QString SmtpLine(const QString& id, const QString& isDefault)
{
    RSMTPHost row;
    row.Id = id;
    row.Name = QStringLiteral("Route ") + id;
    row.Host = QStringLiteral("127.0.0.1");
    row.Port = 25;
    row.Default = isDefault;
    row.SenderEmail = QStringLiteral("owner@example.org");
    row.Security = QStringLiteral("none");
    return EncodeRecord(row);
}

inline QString TemplateLine(const QString& id, const QString& isDefault)
{
    RReplyUnit unit;
    unit.Id = id;
    unit.Name = QStringLiteral("Template ") + id;
    unit.Default = isDefault;
    return EncodeRecord(unit);
}

// A submission whose body holds the given sections.
inline RMailUnitIn Submission(const QString& id, const QString& email, const QString& name = QString(),
                              const QString& replied = QStringLiteral("no"), const QString& body = QString())
{
    RMailUnitIn unit;
    unit.Id = id;
    unit.Email = email;
    unit.Name = name.isEmpty() ? email : name;
    unit.Subject = QStringLiteral("Order");
    unit.Date = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    unit.Replied = replied;
    unit.Body = body.isEmpty() ? (QStringLiteral("<!tbID>") + ProfileId + QStringLiteral("</!tbID><!email>%1</!email><!name>%2</!name>")).arg(email, name)
                               : body;
    return unit;
}

inline QString ReplyLine(const QString& id, const QString& submissionId, const QString& recipient)
{
    RMailUnitOut reply;
    reply.Id = id;
    reply.SubmissionId = submissionId;
    reply.ProfileId = ProfileId;
    reply.RecipientEmail = recipient;
    reply.Subject = QStringLiteral("Thank you");
    reply.Format = QStringLiteral("text");
    return EncodeRecord(reply);
}

class OperatorFixture : public ::testing::Test, public ShellStack<> {
protected:
    OperatorFixture()
    {
        state.ProfileList = {ProfileLine(ProfileId, QStringLiteral("Shop orders"))};
        state.CurrentProfileIndex = 0;
        emailDialog.messages = &messages;
        loading.messages = &messages;
    }

    // Writes one of the profile folder's files (the folder is made when missing).
    static void WriteProfileFile(const QString& fileName, const QStringList& lines)
    {
        ASSERT_TRUE(EnsureProfileFolder(ProfileId));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(ProfileId, fileName), lines));
    }
    // A profile that opens: structure, one default POP3 server and one default SMTP route.
    static void WriteUsableProfile(const QStringList& fields = {FieldLine(QStringLiteral("email"), QStringLiteral("E-mail")),
                                                                FieldLine(QStringLiteral("name"), QStringLiteral("Name"))})
    {
        WriteProfileFile(StoreFileName::FormStruct, fields);
        WriteProfileFile(StoreFileName::Pop3, {Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"))});
        WriteProfileFile(StoreFileName::Smtp, {SmtpLine(QStringLiteral("smtp1"), QStringLiteral("yes"))});
    }
    static void WriteSubmissions(const QList<RMailUnitIn>& submissions)
    {
        WriteProfileFile(StoreFileName::SubmTemp, EncodeRecords(submissions));
    }
    static LineList StoredLines(const QString& fileName) { return LoadLineList(ProfileFilePath(ProfileId, fileName)); }
    static QList<RMailUnitIn> StoredSubmissions() { return DecodeRecords<RMailUnitIn>(StoredLines(StoreFileName::SubmTemp)); }
    static QList<RMailUnitOut> StoredReplies() { return DecodeRecords<RMailUnitOut>(StoredLines(StoreFileName::ReplTemp)); }
    static QList<RDatabaseUnit> StoredDatabase() { return DecodeRecords<RDatabaseUnit>(StoredLines(StoreFileName::DbMain)); }

    // Every file below the data folder with its bytes, by path relative to the data folder.
    [[nodiscard]] QMap<QString, QByteArray> Snapshot() const { return FolderSnapshot(dataHome.path()); }
    [[nodiscard]] QString Caption(const QString& command) const { return commands.Find(command)->caption; }
    // Opens operator mode and checks that it opened without a message.
    void OpenOperatorMode()
    {
        ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork01")));
        ASSERT_TRUE(op.IsOpen) << MessageTexts().join(u'|').toStdString();
        messages.calls.clear();
    }
    void Choose(int row) { controller.OnListClicked(row); }

    EmulatedMailAgentPlatform agents;
    RecordingSubmissionList list;
    RecordingFormView form;
    OperatorState op;
    RecordingLoadingWindow loading;
    ScriptedEmailDialog emailDialog;
    OperatorController controller{state, op, commands, {shell, view, messages, list, form, agents}};
    SubmissionReceiver receiver{op, commands, {messages, loading, nullptr, agents}};
    SubmissionDisposal disposal{state, op, commands, {messages, list}};
    EmailCorrection correction{state, op, commands, {messages, list, form, emailDialog}};
};

} // namespace velmora::test
