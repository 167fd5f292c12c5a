/*
 * Keeps the editor model and OperatorState's CurrentReply in step. Prepare loads the model from
 * CurrentReply, and TakeResult copies it back. The source commands write into CurrentReply and
 * then call Prepare again, so CurrentReply is the record both sides meet in. work_ carries
 * ForAllForms, CurrentReplyIndex and ChosenTemplateIndex, set by ReplyController.
 * ChosenTemplateIndex decides whether the text is locked, and the source commands clear it when
 * the model reports a change.
 */
#include "submissions/replies/ReplyEditorController.h"

#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/replies/EditorSummary.h"
#include "composer/MessageEditorModel.h"
#include "composer/ReplyComposition.h"
#include "submissions/replies/ReplyDialogPorts.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/ReplyWork.h"
#include "submissions/replies/TemplateSelectionModel.h"

namespace velmora {

namespace T = ReplyTexts;

ReplyEditorController::ReplyEditorController(OperatorState& state, ReplyWork& work, MessageEditorModel& model,
                                             Ports ports)
    : state_(state), work_(work), model_(model), ports_(ports)
{
}

void ReplyEditorController::Prepare()
{
    const RMailUnitOut& r = state_.CurrentReply;
    // An HTML reply loads an empty text, because its content is the HTML page.
    model_.Load(EditorMessage::Of(r), r.Format == QLatin1String("html") ? QString() : r.Text);
    // The text is locked only when one reply for all forms comes from a template, since each
    // form's text is later filled from that template.
    model_.SetTextReadOnly(work_.ForAllForms && work_.ChosenTemplateIndex != -1);
}

void ReplyEditorController::AskForSource()
{
    // An existing reply or a default template already gives a source, so nothing is asked.
    if (work_.CurrentReplyIndex != -1 || state_.DefaultTemplateIndex != -1)
        return;
    if (!state_.TemplateList.isEmpty()) {
        ChooseTemplate();
        return;
    }
    // The dialog opens with empty fields; on cancel the model keeps the fields it was loaded with.
    const auto values = ports_.general.RunReplyGeneral({});
    if (values)
        ApplyGeneral(values->senderEmail, values->senderName, values->subject);
}

void ReplyEditorController::TakeResult()
{
    RMailUnitOut& r = state_.CurrentReply;
    const QString oldText = r.Text;
    model_.Message().StoreIn(r);
    // For HTML the earlier Text is kept, since Prepare gave the model no text to return.
    r.Text = r.Format == QLatin1String("html") ? oldText : model_.StoredText();
}

void ReplyEditorController::ApplyGeneral(const QString& email, const QString& name, const QString& subject)
{
    EditorMessage& m = model_.EditMessage();
    m.SenderEmail = email.trimmed();
    m.SenderName = name.trimmed();
    m.Subject = subject.trimmed();
}

void ReplyEditorController::ChangeGeneralSettings()
{
    const EditorMessage& m = model_.Message();
    const auto values = ports_.general.RunReplyGeneral({m.SenderEmail, m.SenderName, m.Subject});
    if (values)
        ApplyGeneral(values->senderEmail, values->senderName, values->subject);
}

void ReplyEditorController::FillFromTemplate(const RReplyUnit& t)
{
    RMailUnitOut& r = state_.CurrentReply;
    r.SenderEmail = t.SenderEmail;
    r.SenderName = t.SenderName;
    r.Subject = t.Subject;
    r.TemplateId = t.Id;
    r.Format = t.Format;
    r.ServerSenderEmail = state_.OutgoingRoute.SenderEmail;
    const bool html = t.Format == QLatin1String("html");
    // An HTML reply carries no attachment (its editor cannot show or remove one), whatever an
    // HTML template still holds from a time when it was a text template.
    r.Attachment = html ? QString() : t.Attachment;
    r.HtmlPage = html ? t.HtmlPage : QString();
    // The text is filled with CurrentSubmission's values, so that form must be current before this
    // call.
    r.Text = html ? QString() : fnSubm_CreateReplyText(t.Text, state_.FormStructure, state_.CurrentSubmission.Body,
                                                         {state_.CurrentSubmission.Name, state_.CurrentSubmission.Email});
}

void ReplyEditorController::ChooseTemplate()
{
    if (state_.TemplateList.isEmpty()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::NoTemplates);
        return;
    }
    TemplateSelectionModel selection(DecodeRecords<RReplyUnit>(state_.TemplateList), state_.DefaultTemplateIndex);
    if (!ports_.selection.RunTemplateSelection(selection))
        return;
    // The dialog's default index is taken even when it differs from the chosen row.
    state_.DefaultTemplateIndex = selection.WorkingDefault();
    work_.ChosenTemplateIndex = selection.SelectedRow();
    const RReplyUnit chosen = selection.Templates().at(selection.SelectedRow());
    // The reply keeps what the editor holds so far, then takes the template's source.
    TakeResult();
    FillFromTemplate(chosen);
    RMailUnitOut& r = state_.CurrentReply;
    r.SenderEmail = selection.senderEmail.trimmed();
    r.SenderName = selection.senderName.trimmed();
    r.Subject = selection.subject.trimmed();
    Prepare();
}

void ReplyEditorController::EndTemplateUse()
{
    work_.ChosenTemplateIndex = -1;
    model_.SetTextReadOnly(false);
}

void ReplyEditorController::UseTextFile()
{
    // Template use ends only when the model reports that the source changed.
    if (model_.UseTextFile())
        EndTemplateUse();
}

void ReplyEditorController::StartFromScratch()
{
    if (model_.StartFromScratch())
        EndTemplateUse();
}

void ReplyEditorController::UseHtmlFile()
{
    if (model_.UseHtmlFile())
        EndTemplateUse();
}

QString ReplyEditorController::CheckOk()
{
    EditorMessage& m = model_.EditMessage();
    QString refusal;
    // E-mail and subject are checked first; the name is filled and the text checked only when both
    // are set.
    if (m.SenderEmail.trimmed().isEmpty() || m.Subject.trimmed().isEmpty())
        refusal = T::ReplyFieldsMissing;
    else {
        if (m.SenderName.trimmed().isEmpty())
            m.SenderName = m.SenderEmail;
        if (!m.IsHtml() && model_.StoredText().isEmpty())
            refusal = T::ReplyTextMissing;
    }
    if (!refusal.isEmpty())
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, refusal);
    return refusal;
}

QString ReplyEditorController::Summary() const
{
    // A copy is used, so the summary shows the editor's current values without changing
    // CurrentReply.
    RMailUnitOut r = state_.CurrentReply;
    model_.Message().StoreIn(r);
    return ReplySummary(r);
}

} // namespace velmora
