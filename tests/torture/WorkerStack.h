#pragma once
// The kill test worker's program: the real shell, operator, reply, sending and database
// controllers over scripted ports that answer "ok" to every question and accept every editor.
// Unlike the test fixtures it uses the data and config folders it was started with
// (XDG_DATA_HOME, XDG_CONFIG_HOME): the driver's profile is the one it works on.

#include "TortureProtocol.h"
#include "database/DatabaseTestDoubles.h"
#include "mailsupport/RecordingProgress.h"
#include "operator/OperatorDoubles.h"
#include "replies/ReplyTestDoubles.h"
#include "shell/ShellTestDoubles.h"

#include "database/BulkMessageController.h"
#include "database/DatabaseMessageEditor.h"
#include "database/DatabaseModeController.h"
#include "database/DatabaseRecordsController.h"
#include "database/DatabaseTexts.h"
#include "database/DbMessagePorts.h"
#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "shell/core/CommandRegistry.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"
#include "submissions/operator/OperatorController.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "composer/CaretMemory.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyController.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/ReplyWork.h"
#include "submissions/replies/SendRepliesController.h"

#include <functional>

#include <unistd.h>

namespace velmora::torture {

using namespace velmora::test;

// Answers "ok" to everything and hands each message to a listener (the report).
class ListenedMessages : public ScriptedMessages {
public:
    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text) override
    {
        if (listener)
            listener(kind, text);
        return ScriptedMessages::GetAnswer(kind, caption, text);
    }
    std::function<void(const QString&, const QString&)> listener;
};

// A progress window that also says "mark" on the standard output when it closes: the mail run
// is over and what follows is the command's filing.
class MarkingProgress : public RecordingProgress {
public:
    void CloseProgress() override
    {
        RecordingProgress::CloseProgress();
        (void)!::write(STDOUT_FILENO, "mark\n", 5);
    }
};

// The database message editor's windows: the general settings dialog and the editor answer with
// a fixed text message.
class FixedDbGeneral : public DbMessageGeneralPort {
public:
    [[nodiscard]] std::optional<DbMessageGeneralValues> RunDbMessageGeneral(const DbMessageGeneralValues&) override
    {
        return DbMessageGeneralValues{QStringLiteral("owner@torture.example"), QStringLiteral("Form owner"), BulkSubject};
    }
};

class NoTags : public TagChooserPort {
public:
    [[nodiscard]] QString ChooseTag(const QList<RFormStructUnit>&) override { return {}; }
};

class FixedDbEditorWindow : public DbMessageEditorPort {
public:
    [[nodiscard]] bool RunDbMessageEditor(DatabaseMessageEditor& editor) override
    {
        editor.Model().SetTextFromView(QStringLiteral("Dear <!=name>, the spring programme is out."));
        return editor.Accept();
    }
};

struct WorkerStack {
    // The program's files as the program reads them at start; the primary profile is chosen.
    void LoadProgramFiles()
    {
        startup.LoadState();
        const QString primary = state.AppSettings.GetValue(QStringLiteral("ProDefault"));
        for (int i = 0; i < state.ProfileList.size(); ++i)
            if (state.ProfileList.at(i).startsWith(primary + QChar(0x03)))
                state.CurrentProfileIndex = i;
    }

    ShellState state;
    CommandRegistry commands;
    RecordingView view;
    ListenedMessages messages;
    RecordingDesktop desktop;
    RecordingHelp help;
    StartupController startup{state, commands, view, messages};
    ShellController shell{state, commands, startup, {view, messages, desktop, help}};

    // Operator mode, receiving, disposal.
    EmulatedMailAgentPlatform agents;
    RecordingSubmissionList list;
    RecordingFormView form;
    OperatorState op;
    RecordingLoadingWindow loading;
    MarkingProgress progress;
    OperatorController operatorMode{state, op, commands, {shell, view, messages, list, form, agents}};
    SubmissionReceiver receiver{op, commands, {messages, loading, &progress, agents}};
    SubmissionDisposal disposal{state, op, commands, {messages, list}};

    // Replying and sending.
    ScriptedFiles files;
    CaretMemory caret;
    ScriptedReplyGeneral general;
    ScriptedTemplateSelection selection;
    ScriptedReplyEditor replyEditor;
    ReplyWork work;
    MessageEditorModel replyModel{{false, false, QString(ReplyTexts::RemoveReplyAttachmentQuestion), false},
                                  {messages, files, caret}};
    ReplyEditorController editing{op, work, replyModel, {messages, general, selection}};
    ReplyController replying{state, op, work, commands, editing, {messages, list, replyEditor}};
    SendRepliesController sending{op, commands, {messages, progress, agents}};

    // Database mode, records, bulk messages.
    ScriptedSearchDialog search;
    RecordingResultList results;
    RecordingContent content;
    DatabaseModeController database{state, commands, {shell, messages, search, results, agents}};
    DatabaseRecordsController records{database, commands, {messages, results, content}};
    FixedDbGeneral dbGeneral;
    NoTags tags;
    ScriptedFiles dbFiles;
    FixedDbEditorWindow dbWindow;
    MessageEditorModel dbModel{{true, true, DatabaseTexts::RemoveAttachmentQuestion}, {messages, dbFiles, caret}};
    DatabaseMessageEditor dbEditor{dbModel, {messages, dbGeneral, tags}};
    BulkMessageController bulk{database, commands, dbEditor, {messages, dbWindow, results, progress, agents}};
};

} // namespace velmora::torture
