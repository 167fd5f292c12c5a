/*
 * Wires a reply template list controller and a template editor controller to one
 * ProfileSessionState, over the shell, command list and message doubles the fixture gets from
 * ShellStack, with scripted dialog doubles standing in for the user. Tests seed
 * session.TemplateList with encoded lines from TemplateLine, queue dialog outcomes and editor
 * steps, call the list controller, then read the results back through TemplateAt, listView and
 * LinkEnabled. The list controller reaches the editor only through the editing member. Members are
 * built in declaration order, so the doubles and session exist before model, editing and list take
 * references to them.
 */
#pragma once
// The reply template list and editor controllers of a profile editing session, over the real
// shell controller, with scripted dialogs and a temporary data folder.

#include "ReplyTestDoubles.h"
#include "common/ShellStack.h"

#include "profiles/ProfileSessionState.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"
#include "composer/CaretMemory.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/TemplateEditorController.h"
#include "submissions/replies/TemplateListController.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

class TemplateFixture : public ::testing::Test, public ShellStack<> {
protected:
    TemplateFixture()
    {
    }

public:
    // An encoded template whose subject is the name plus " subject". Only the "html" format gets a
    // page path, so tests can check that the path survives an edit.
    static QString TemplateLine(const QString& id, const QString& name, const QString& format,
                                const QString& isDefault, const QString& text = QString())
    {
        RReplyUnit t;
        t.Id = id;
        t.Name = name;
        t.Subject = name + QStringLiteral(" subject");
        t.Text = text;
        t.SenderEmail = QStringLiteral("owner@example.org");
        t.SenderName = QStringLiteral("Owner");
        t.HtmlPage = format == QLatin1String("html") ? QStringLiteral("/srv/Page.html") : QString();
        t.Format = format;
        t.Default = isDefault;
        return EncodeRecord(t);
    }
    static QString FieldLine(const QString& name, const QString& title)
    {
        return EncodeRecord(RFormStructUnit{name, title, {}, {}});
    }

protected:
    // A file in the temporary folder with this content; its path.
    QString WriteFile(const QString& name, const QByteArray& content)
    {
        // If the file cannot be opened, the failure is recorded without stopping the test and the
        // path is still returned.
        const QString path = dataHome.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // Dereferences the lookup, so the name must be a registered command.
    [[nodiscard]] bool LinkEnabled(const QString& name) const { return commands.Find(name)->enabled; }
    [[nodiscard]] RReplyUnit TemplateAt(int index) const
    {
        // Decodes the stored line at this index; the index must lie within the list.
        return DecodeRecord<RReplyUnit>(session.TemplateList.at(index));
    }

    ProfileSessionState session;
    ScriptedFiles files;
    ScriptedTemplateGeneral general;
    ScriptedTags tags;
    ScriptedTemplateEditor editor;
    RecordingTemplateList listView;
    CaretMemory caret;
    // Declared after messages, files and caret, so the references it takes point at members that
    // are already built.
    MessageEditorModel model{{true, true, QString(ReplyTexts::RemoveAttachmentQuestion)}, {messages, files, caret}};
    TemplateEditorController editing{session, model, {messages, general, tags}};
    // Gets the editing controller, so adding and editing templates open the editor through it.
    TemplateListController list{session, commands, editing, {shell, messages, listView, general, editor}};
};

} // namespace velmora::test
