#pragma once
// The profile controllers over the real shell controller, recording views and scripted answers,
// with the data folder (and the password key's config folder) in temporary folders of their own.
// The incoming and outgoing pages and their list checks belong to other parts of the program;
// here they are commands that record when they ran.

#include "ProfileTestDoubles.h"
#include "common/FolderSnapshot.h"
#include "common/ShellStack.h"

#include "profiles/FormStructureController.h"
#include "profiles/ProfileListController.h"
#include "profiles/ProfileSessionController.h"
#include "profiles/ProfileSessionState.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"
#include "foundation/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

class ProfileFixture : public ::testing::Test, public ShellStack<> {
protected:
    ProfileFixture()
    {
        for (const char* page : {"actProfileSet04", "actProfileSet05", "actProfileSet06", "actProfileSet07"}) {
            const QString name = QString::fromLatin1(page);
            commands.SetHandler(name, [this, name] { commandsRun.append(name); });
        }
        commands.Add(QStringLiteral("actCheckPOP3List"), QString(), -1, [this] {
            commandsRun.append(QStringLiteral("actCheckPOP3List:%1").arg(session.IncomingList.size()));
        });
        commands.Add(QStringLiteral("actCheckSMTPList"), QString(), -1, [this] {
            commandsRun.append(QStringLiteral("actCheckSMTPList:%1").arg(session.OutgoingList.size()));
        });
    }

public:
    // Record lines of each kind.
    static QString ProfileLine(const QString& id, const QString& name, const QString& comments = QString())
    {
        RProfileUnit unit;
        unit.Id = id;
        unit.Name = name;
        unit.Comments = comments;
        return EncodeRecord(unit);
    }
    static QString FieldLine(const QString& name, const QString& title, const QString& reserved2 = QString())
    {
        RFormStructUnit field;
        field.FieldName = name;
        field.FieldTitle = title;
        field.Reserved2 = reserved2;
        return EncodeRecord(field);
    }
    static QString Pop3Line(const QString& id, const QString& isDefault, const QString& password = QString())
    {
        RPOP3Host host;
        host.Id = id;
        host.Name = QStringLiteral("Mail of ") + id;
        host.Host = QStringLiteral("pop.example.org");
        host.Port = 110;
        host.Login = QStringLiteral("owner");
        host.Password = password;
        host.Default = isDefault;
        host.Security = QStringLiteral("starttls");
        return EncodeRecord(host);
    }
    static QString SmtpLine(const QString& id, const QString& isDefault, const QString& password = QString())
    {
        RSMTPHost host;
        host.Id = id;
        host.Name = QStringLiteral("Route ") + id;
        host.Host = QStringLiteral("smtp.example.org");
        host.Port = 587;
        host.Login = QStringLiteral("owner");
        host.Password = password;
        host.Default = isDefault;
        host.SenderEmail = QStringLiteral("owner@example.org");
        host.Security = QStringLiteral("starttls");
        return EncodeRecord(host);
    }

protected:
    // Every file below the data folder with its bytes, by path relative to the data folder.
    [[nodiscard]] QMap<QString, QByteArray> Snapshot() const { return FolderSnapshot(dataHome.path()); }
    [[nodiscard]] static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Writes one of the profile folder's files (the folder is made when missing).
    static void WriteProfileFile(const QString& id, const QString& fileName, const QStringList& lines)
    {
        ASSERT_TRUE(EnsureProfileFolder(id));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(id, fileName), lines));
    }

    ProfileSessionState session;
    RecordingProfileList listView;
    RecordingGeneralPage page;
    RecordingStructureView structureView;
    ScriptedFieldDialog dialog;
    ProfileListController list{state, commands, messages, listView};
    ProfileSessionController editing{state, session, commands, {shell, messages, page}};
    FormStructureController structure{session, commands, {shell, messages, structureView, dialog}};
    QStringList commandsRun;
};

} // namespace velmora::test
