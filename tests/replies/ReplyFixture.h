/*
 * Builds operator mode for reply tests: Open writes a profile with e-mail, name and city fields,
 * the given submissions and, when given, templates and replies, then opens operator mode. The
 * members wire a message editor model, a reply editor controller and a reply controller onto
 * shared scripted dialogs and message recorders. They are declared so that each is built from
 * those above it: files and caret before model, model and work before editing, editing before
 * replying. EditorOk adds one scripted editor step per call.
 */
#pragma once
// Replying in operator mode: the operator fixture (one profile "p1", real shell controller,
// recording views) with the reply controllers, scripted reply dialogs and a scripted editor.

#include "ReplyTestDoubles.h"
#include "operator/OperatorFixture.h"

#include "composer/CaretMemory.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyController.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/ReplyWork.h"

namespace velmora::test {

// Name, subject and sender are fixed, so only id, default flag, text and attachment vary between
// templates; isDefault is stored exactly as passed.
inline QString TextTemplate(const QString& id, const QString& isDefault, const QString& text,
                            const QString& attachment = QString())
{
    RReplyUnit t;
    t.Id = id;
    t.Name = QStringLiteral("Template ") + id;
    t.Subject = QStringLiteral("About your order");
    t.Text = text;
    t.SenderEmail = QStringLiteral("shop@example.org");
    t.SenderName = QStringLiteral("The Shop");
    t.Attachment = attachment;
    t.Format = QStringLiteral("text");
    t.Default = isDefault;
    return EncodeRecord(t);
}

class ReplyFixture : public OperatorFixture {
protected:
    // An open operator mode over these submissions, templates and replies.
    void Open(const QList<RMailUnitIn>& forms, const QStringList& templates = {}, const QStringList& replies = {})
    {
        WriteUsableProfile({FieldLine("email", "E-mail"), FieldLine("name", "Name"), FieldLine("city", "City")});
        WriteSubmissions(forms);
        // Template and reply files are written only for non-empty lists, so an empty list leaves
        // the file absent rather than empty.
        if (!templates.isEmpty())
            WriteProfileFile(StoreFileName::ReplyTemplates, templates);
        if (!replies.isEmpty())
            WriteProfileFile(StoreFileName::ReplTemp, replies);
        OpenOperatorMode();
    }
    // The editor answers OK with this text typed (nothing typed for an empty text).
    void EditorOk(const QString& typed = QString())
    {
        // typed is captured by value because the step runs later, when the editor opens; the
        // editor answers OK only if CheckOk returns an empty refusal.
        editor.steps.append([this, typed] {
            if (!typed.isEmpty())
                model.SetTextFromView(typed);
            return editing.CheckOk().isEmpty();
        });
    }
    static RMailUnitIn Form(const QString& id, const QString& email, const QString& name, const QString& city)
    {
        // The body carries the form's e-mail, name and city in tagged sections matching the
        // profile's three fields.
        return Submission(id, email, name, QStringLiteral("no"),
                          QStringLiteral("<!tbID>p1</!tbID><!email>%1</!email><!name>%2</!name><!city>%3</!city>")
                              .arg(email, name, city));
    }

    ScriptedFiles files;
    CaretMemory caret;
    ScriptedReplyGeneral general;
    ScriptedTemplateSelection selection;
    ScriptedReplyEditor editor;
    ReplyWork work;
    // The model's removal question is set to the reply-specific text, so the reply editor asks
    // with that wording.
    MessageEditorModel model{{false, false, QString(ReplyTexts::RemoveReplyAttachmentQuestion), false},
                             {messages, files, caret}};
    ReplyEditorController editing{op, work, model, {messages, general, selection}};
    ReplyController replying{state, op, work, commands, editing, {messages, list, editor}};
};

} // namespace velmora::test
