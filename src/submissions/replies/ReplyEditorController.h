#pragma once
// The reply editor's commands on OperatorState's CurrentReply: preparing the editor model,
// asking for a source when a new reply has none, "Change general settings", "Choose template",
// the source commands (which end the use of a template), OK's checks and the summary.

#include <QString>

namespace velmora {

class MessageBoxPort;
class MessageEditorModel;
class ReplyGeneralDialogPort;
class TemplateSelectionPort;
struct OperatorState;
struct RReplyUnit;
struct ReplyWork;

class ReplyEditorController {
public:
    struct Ports {
        MessageBoxPort& messages;
        ReplyGeneralDialogPort& general;
        TemplateSelectionPort& selection;
    };

    ReplyEditorController(OperatorState& state, ReplyWork& work, MessageEditorModel& model, Ports ports);
    ReplyEditorController(const ReplyEditorController&) = delete;
    ReplyEditorController& operator=(const ReplyEditorController&) = delete;

    // Loads the model with CurrentReply: its text on the text page, or its HTML page.
    void Prepare();
    // For a new reply without a default template: "Choose template" when templates exist, else
    // the general settings dialog with empty fields.
    void AskForSource();
    // Copies the editor's fields into CurrentReply (Text, trimmed, for a text reply).
    void TakeResult();

    void ChangeGeneralSettings();
    void ChooseTemplate();
    void UseTextFile();
    void StartFromScratch();
    void UseHtmlFile();
    // OK: the refusal shown (empty when the reply passes); an empty sender name takes the e-mail.
    [[nodiscard]] QString CheckOk();
    [[nodiscard]] QString Summary() const;

    [[nodiscard]] MessageEditorModel& Model() { return model_; }

    // A template's fields into CurrentReply (sender, subject, template id, format, attachment and
    // the filled text or the page) for CurrentSubmission.
    void FillFromTemplate(const RReplyUnit& t);

private:
    void ApplyGeneral(const QString& email, const QString& name, const QString& subject);
    void EndTemplateUse();

    OperatorState& state_;
    ReplyWork& work_;
    MessageEditorModel& model_;
    Ports ports_;
};

} // namespace velmora
