#pragma once
// The windows of the reply editor as the reply commands see them: the editor itself
// (TformAnketaReplyReview), its general settings dialog (TformAnketaReplyGeneral) and the template
// selection dialog (TformAnketaReplyTemplates, driven through TemplateSelectionModel).

#include <QString>

#include <optional>

namespace velmora {

class TemplateSelectionModel;

// Sender e-mail, sender name and subject as typed.
struct ReplyGeneralValues {
    QString senderEmail, senderName, subject;
    bool operator==(const ReplyGeneralValues&) const = default;
};

// The general settings dialog's refusal on OK, empty when the values pass: the e-mail and the
// subject are required.
[[nodiscard]] QString ReplyGeneralRefusal(const ReplyGeneralValues& values);

class ReplyGeneralDialogPort {
public:
    virtual ~ReplyGeneralDialogPort() = default;
    // Shows the dialog modally; the values on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<ReplyGeneralValues> RunReplyGeneral(const ReplyGeneralValues& values) = 0;
};

class TemplateSelectionPort {
public:
    virtual ~TemplateSelectionPort() = default;
    // Shows the dialog modally on the model; true on "ok" (the model's OK check has passed).
    [[nodiscard]] virtual bool RunTemplateSelection(TemplateSelectionModel& model) = 0;
};

class ReplyEditorPort {
public:
    virtual ~ReplyEditorPort() = default;
    // Shows the reply editor modally over the main window; true on "ok". Closing the window by
    // any other means counts as "cancel".
    [[nodiscard]] virtual bool RunReplyEditor() = 0;
};

} // namespace velmora
