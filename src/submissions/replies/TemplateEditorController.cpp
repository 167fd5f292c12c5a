/*
 * Turns the reply template editor's commands into changes on the session's CurrentTemplate and on
 * the editor model. Prepare loads the model from CurrentTemplate. While the editor runs,
 * ChangeGeneralSettings, AddTag and RemoveTag act on the model. TakeResult and Summary read the
 * model back through EditedTemplate, which merges the model's message into a copy of
 * CurrentTemplate. Prepare must come first, because EditedTemplate reads whatever the model holds
 * at the time.
 */
#include "submissions/replies/TemplateEditorController.h"

#include "profiles/ProfileSessionState.h"
#include "foundation/RecordCodec.h"
#include "submissions/replies/EditorSummary.h"
#include "composer/MessageEditorModel.h"
#include "composer/TemplateDialogPorts.h"

namespace velmora {

TemplateEditorController::TemplateEditorController(ProfileSessionState& session, MessageEditorModel& model, Ports ports)
    : session_(session), model_(model), ports_(ports)
{
}

void TemplateEditorController::ApplyGeneralValues(RReplyUnit& record, const TemplateGeneralValues& values)
{
    record.Name = values.name.trimmed();
    record.Subject = values.subject.trimmed();
    if (record.Subject.isEmpty())
        record.Subject = record.Name;
    record.SenderEmail = values.senderEmail.trimmed();
    record.SenderName = values.senderName.trimmed();
    if (record.SenderName.isEmpty())
        record.SenderName = record.SenderEmail;
    record.Default = values.isDefault ? QStringLiteral("yes") : QStringLiteral("no");
}

void TemplateEditorController::Prepare(const QString& text)
{
    model_.Load(EditorMessage::Of(session_.CurrentTemplate), text);
}

RReplyUnit TemplateEditorController::EditedTemplate() const
{
    // StoreIn writes the message into the copy, then Text is put back. An HTML template keeps its
    // stored Text; only a text template takes the model's StoredText and loses its HtmlPage.
    RReplyUnit record = session_.CurrentTemplate;
    const QString oldText = record.Text;
    model_.Message().StoreIn(record);
    record.Text = oldText;
    if (!model_.Message().IsHtml()) {
        record.Text = model_.StoredText();
        record.HtmlPage.clear();
    }
    return record;
}

void TemplateEditorController::TakeResult()
{
    session_.CurrentTemplate = EditedTemplate();
}

void TemplateEditorController::ChangeGeneralSettings()
{
    // Starts from the edited state rather than CurrentTemplate, so the dialog shows changes made
    // in the editor that have not been taken yet.
    const RReplyUnit current = EditedTemplate();
    TemplateGeneralValues values{current.Name, current.SenderEmail, current.SenderName, current.Subject,
                                 current.Default == QLatin1String("yes"), model_.Message().IsHtml(), {}, {}};
    if (values.html)
        values.htmlSource = model_.Message().HtmlPage;
    const auto chosen = ports_.general.RunTemplateGeneral(values);
    if (!chosen)
        return;
    // On OK the values go into CurrentTemplate first, and the model's sender and subject are
    // copied from it, so a later TakeResult keeps them.
    ApplyGeneralValues(session_.CurrentTemplate, *chosen);
    EditorMessage& message = model_.EditMessage();
    message.SenderEmail = session_.CurrentTemplate.SenderEmail;
    message.SenderName = session_.CurrentTemplate.SenderName;
    message.Subject = session_.CurrentTemplate.Subject;
    // Cleared before the branch, so a switch to text leaves no HTML page behind; a switch to HTML
    // sets the trimmed source.
    message.HtmlPage.clear();
    if (chosen->html) {
        message.HtmlPage = chosen->htmlSource.trimmed();
        model_.ShowHtmlState();
        return;
    }
    // An empty text source keeps the text already in the editor.
    if (!chosen->textSource.trimmed().isEmpty())
        model_.ReplaceText(ReadWholeFile(chosen->textSource.trimmed()));
    model_.ShowTextState();
}

QString TemplateEditorController::ChosenTag()
{
    // The tags offered are decoded from the profile's form structure; the chosen name is trimmed
    // before it is inserted or removed.
    return ports_.tags.ChooseTag(DecodeRecords<RFormStructUnit>(session_.FormStructure)).trimmed();
}

void TemplateEditorController::AddTag()
{
    model_.InsertTag(ChosenTag());
}

void TemplateEditorController::RemoveTag()
{
    model_.RemoveTag(ChosenTag());
}

QString TemplateEditorController::Summary() const
{
    return TemplateSummary(EditedTemplate());
}

} // namespace velmora
