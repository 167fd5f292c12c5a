#pragma once
// The page of a profile's submission form, made from a template by the template engine: the
// "fields" block's pattern repeated for every field of the form structure, then the recipient,
// the profile's id, the title and the return address put into their single-value blocks.
//
// Every value is HTML-escaped before it goes into the page, so a title such as "Age <18" or a
// quote in an address cannot break the markup around it.

#include "foundation/StoreFile.h"

#include <QString>

#include <optional>

namespace velmora {

// What a generated form carries. Texts as the user left them; the generator trims them.
struct WebFormContent {
    LineList formStructure;   // RFormStructUnit lines, in form order
    QString recipient;        // the e-mail the form's mail goes to
    QString profileId;        // the profile's Id, sent back as the section "tbID"
    QString title;            // blank: "SUBMISSION FORM"
    QString returnUrl;        // blank: defaultReturnUrl
    QString defaultReturnUrl;
};

namespace WebFormGenerator {

// The page, or nothing when the template holds no repeated block named "fields" (letter case
// aside), i.e. it is not a template for a web form.
[[nodiscard]] std::optional<QString> Generate(const QString& templateText, const WebFormContent& content);

// The rows of the "fields" pattern, one per field, each followed by CR LF.
[[nodiscard]] QString FieldRows(const QString& pattern, const LineList& formStructure);

// The text with & < > " ' written as character references.
[[nodiscard]] QString HtmlEscaped(const QString& text);

} // namespace WebFormGenerator

} // namespace velmora
