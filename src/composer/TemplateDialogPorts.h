#pragma once
// The windows of the reply template editor as the template commands see them: the general
// settings dialog (TformReplyGeneral), the tag chooser (TformReplyTags) and the editor itself
// (TformReplyReview).

#include "foundation/RecordKinds.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// What the general settings dialog shows and what the user leaves in it (untrimmed).
struct TemplateGeneralValues {
    QString name, senderEmail, senderName, subject;
    bool isDefault = false;
    bool html = false;       // "existing HTML page" chosen
    QString textSource;      // txtMailerText_Source: optional text file for the message
    QString htmlSource;      // txtMailerHTML_Source: the HTML page
    bool operator==(const TemplateGeneralValues&) const = default;
};

// The dialog's refusal of these values on OK, empty when they pass: a title, a sender e-mail
// and, for the HTML format, an HTML page are required.
[[nodiscard]] QString TemplateGeneralRefusal(const TemplateGeneralValues& values);

class TemplateGeneralDialogPort {
public:
    virtual ~TemplateGeneralDialogPort() = default;
    // Shows the dialog modally; the values on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<TemplateGeneralValues> RunTemplateGeneral(const TemplateGeneralValues& values) = 0;
};

class TagChooserPort {
public:
    virtual ~TagChooserPort() = default;
    // Shows one row per field ("<!=" name ">", title); the chosen tag, or empty when cancelled.
    [[nodiscard]] virtual QString ChooseTag(const QList<RFormStructUnit>& fields) = 0;
};

class TemplateEditorPort {
public:
    virtual ~TemplateEditorPort() = default;
    // Shows the template editor modally over the main window on the editor model as prepared;
    // true on "ok". Closing the window by any other means counts as "cancel".
    [[nodiscard]] virtual bool RunTemplateEditor() = 0;
};

} // namespace velmora
