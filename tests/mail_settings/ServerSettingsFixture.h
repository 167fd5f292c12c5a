/*
 * Builds, on top of the shell fixture, a test bed where the incoming and outgoing settings
 * controllers run against recording lists and scripted dialogs. Both controllers share one
 * ProfileSessionState, the shell's commands and message recorder, and one emulated agent platform.
 * Tests fill the session lists with encoded POP3 or SMTP lines, script the dialogs, and run
 * commands by name. They then read the results back through Summary and MessageTexts.
 */
#pragma once
// A shell over recording ports with the incoming and outgoing settings controllers on one
// editing session, an emulated mail agent platform, and data and config folders of its own.

#include "ServerSettingsDoubles.h"
#include "shell/ShellFixture.h"

#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "profiles/servers/ServerSettingsController.h"
#include "profiles/ProfileSessionState.h"

namespace velmora::test {

class ServerSettingsFixture : public ShellFixture {
protected:
    ServerSettingsFixture() { qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8()); }

    static QString Pop3Line(const QString& id, const QString& name, const QString& isDefault = QStringLiteral("no"))
    {
        RPOP3Host row = ClearRecord<RPOP3Host>();
        row.Id = id;
        row.Name = name;
        // The host is derived from the name: "Main" gives "main.example.net", while an empty name
        // leaves the host empty.
        row.Host = name.isEmpty() ? QString() : name.toLower() + QStringLiteral(".example.net");
        row.Default = isDefault;
        return EncodeRecord(row);
    }
    static QString SmtpLine(const QString& id, const QString& name, const QString& isDefault = QStringLiteral("no"))
    {
        RSMTPHost row = ClearRecord<RSMTPHost>();
        row.Id = id;
        row.Name = name;
        row.Host = name.isEmpty() ? QString() : name.toLower() + QStringLiteral(".example.net");
        row.Default = isDefault;
        return EncodeRecord(row);
    }
    // Id, Name and Default of every line, "id/name/default".
    template <class R>
    static QStringList Summary(const LineList& lines)
    {
        QStringList out;
        for (const R& row : DecodeRecords<R>(lines))
            out.append(row.Id + u'/' + row.Name + u'/' + row.Default);
        return out;
    }
    [[nodiscard]] QStringList MessageTexts() const
    {
        QStringList texts;
        // Each recorded message is flattened to "kind|caption|text", so that a failing assertion
        // can print everything that was shown.
        for (const auto& call : messages.calls)
            texts.append(call.kind + u'|' + call.caption + u'|' + call.text);
        return texts;
    }

    QTemporaryDir configHome;
    ProfileSessionState session;
    EmulatedMailAgentPlatform agents;
    RecordingServerList incomingList;
    RecordingServerList outgoingList;
    ScriptedServerDialog incomingDialog;
    ScriptedServerDialog outgoingDialog;
    // Members are initialized in declaration order, so the session, lists, dialogs and agents
    // already exist when each controller receives them. Both controllers work on the same session
    // and command set.
    IncomingSettingsController incoming{session, commands, {shell, messages, incomingList, incomingDialog, agents}};
    OutgoingSettingsController outgoing{session, commands, {shell, messages, outgoingList, outgoingDialog, agents}};
};

} // namespace velmora::test
