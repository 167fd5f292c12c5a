#pragma once
// The windows of the database message editor as its commands see them: the general settings
// dialog (TformDBMsgGeneral) and the editor itself (TformDBMsgReview). The tag chooser is the
// editors' shared TagChooserPort, offered the two fixed tags.

#include <QString>

#include <optional>

namespace velmora {

class DatabaseMessageEditor;

struct DbMessageGeneralValues {
    QString senderEmail, senderName, subject;
    bool operator==(const DbMessageGeneralValues&) const = default;
};

// The dialog's refusal on OK, empty when the values pass: the e-mail and the subject are required.
[[nodiscard]] QString DbMessageGeneralRefusal(const DbMessageGeneralValues& values);

class DbMessageGeneralPort {
public:
    virtual ~DbMessageGeneralPort() = default;
    // Shows the dialog modally; the values (untrimmed) on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<DbMessageGeneralValues> RunDbMessageGeneral(const DbMessageGeneralValues& values) = 0;
};

class DbMessageEditorPort {
public:
    virtual ~DbMessageEditorPort() = default;
    // Shows the editor modally on the prepared editor; true on "ok" (the editor accepted it).
    // Closing the window by any other means counts as "cancel".
    [[nodiscard]] virtual bool RunDbMessageEditor(DatabaseMessageEditor& editor) = 0;
};

} // namespace velmora
