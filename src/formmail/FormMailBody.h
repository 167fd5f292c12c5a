#pragma once
// The mail body of a submission: the form's values as tagged sections "<!name>value</!name>",
// one per line (CR LF between them), the identifier section "tbID" first. The generated web form's
// script writes this body in the browser; a browser with scripts off posts the fields alone, and
// the handler writes the same body from them.

#include "formmail/FormRequest.h"

#include <QString>

namespace velmora::formmail {

// One section. A value cannot open or close a section of its own: every "</!" in it becomes
// "</ !" and then every "<!" becomes "< !", as the form's script does.
[[nodiscard]] QString Section(const QString& tag, const QString& value);

// The fields that belong to the page, not to the body: the identifier, the script's body, the
// hidden fields of the template and the honeypot.
[[nodiscard]] bool IsPageField(const QString& name);

// True for a name that can stand in a section's tags (not empty, no "<" or ">").
[[nodiscard]] bool IsSectionName(const QString& name);

// The body written from the posted fields in posted order: the tbID section, then one section per
// field that is not a page field.
[[nodiscard]] QString BuildBody(const QString& tbId, const PostedFields& fields);

// True when body holds the identifier section of this form: the text between the first "<!tbID>"
// and the first "</!tbID>" is tbId.
[[nodiscard]] bool HoldsIdentifier(const QString& body, const QString& tbId);

} // namespace velmora::formmail
