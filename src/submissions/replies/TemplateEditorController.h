#pragma once
// The reply template editor's own commands on the template being added or edited
// (CurrentTemplate of the profile editing session): preparing the editor model for it, "Change
// general settings", "Add tag", "Remove tag", the OK summary, and taking the result back.
// The source and attachment commands are the editor model's.

#include <QString>

namespace velmora {

class MessageBoxPort;
class MessageEditorModel;
class TagChooserPort;
class TemplateGeneralDialogPort;
struct ProfileSessionState;
struct RReplyUnit;
struct TemplateGeneralValues;

class TemplateEditorController {
public:
    struct Ports {
        MessageBoxPort& messages;
        TemplateGeneralDialogPort& general;
        TagChooserPort& tags;
    };

    TemplateEditorController(ProfileSessionState& session, MessageEditorModel& model, Ports ports);
    TemplateEditorController(const TemplateEditorController&) = delete;
    TemplateEditorController& operator=(const TemplateEditorController&) = delete;

    // Takes the dialog's values into the template, each trimmed: the title, the subject (the title
    // when empty), the sender (the name is the e-mail when empty) and the default flag.
    static void ApplyGeneralValues(RReplyUnit& record, const TemplateGeneralValues& values);

    // Loads the editor model with CurrentTemplate and the text box's text.
    void Prepare(const QString& text);
    // Copies the editor's fields into CurrentTemplate; for a text template the text box's text,
    // trimmed, becomes Text and HtmlPage is emptied.
    void TakeResult();

    void ChangeGeneralSettings();
    void AddTag();
    void RemoveTag();
    // The OK button's summary of the template as the editor holds it.
    [[nodiscard]] QString Summary() const;

    [[nodiscard]] MessageEditorModel& Model() { return model_; }

private:
    [[nodiscard]] RReplyUnit EditedTemplate() const;
    [[nodiscard]] QString ChosenTag();

    ProfileSessionState& session_;
    MessageEditorModel& model_;
    Ports ports_;
};

} // namespace velmora
