#pragma once
// The field dialog (TformFormStructField) as the web form structure commands see it.

#include <QString>

#include <optional>

namespace velmora {

// What the dialog shows and what the user leaves in it.
struct FormFieldDialogValues {
    QString name;              // txtFormField_Name as typed
    QString title;             // txtFormField_Title as typed
    bool nameReadOnly = false; // the name of "email" and "name" cannot be changed
    bool operator==(const FormFieldDialogValues&) const = default;
};

class FormFieldDialogPort {
public:
    virtual ~FormFieldDialogPort() = default;
    // Shows the dialog modally with these values; the edited values on "ok", nothing on "cancel".
    [[nodiscard]] virtual std::optional<FormFieldDialogValues> RunFieldDialog(const FormFieldDialogValues& values) = 0;
};

} // namespace velmora
