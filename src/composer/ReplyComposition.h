#pragma once
// Filling a reply template's tags from one submission. A tag is "<!=" + a field name + ">", the
// name written exactly as the form structure stores it (letter case included).
//
// The template is read once from left to right: each tag of a structure field becomes that
// field's value in the submission's body, and inserted values are never scanned again, so a
// visitor who types "<!=city>" into a field gets exactly that text back. Tags of names that the
// structure does not know stay as typed; a field without a value makes its tags disappear, except
// "name" and "email": an empty one takes the submission's Name or Email as the list shows them (a
// form without a name is listed under its e-mail address, so "Dear <!=name>," never reads
// "Dear ,").

#include "foundation/StoreFile.h"

#include <QString>

namespace velmora {

// What "<!=name>" and "<!=email>" become when the body holds no value for them: the submission
// record's Name and Email.
struct TagFallbacks {
    QString name;
    QString email;
};

// The tag of a field: "<!=" + name + ">".
[[nodiscard]] QString ReplyTag(const QString& fieldName);

// The template text with every structure field's tag filled from body (GetFieldValue under the
// stored field name), each value as typed: untrimmed, line breaks kept. formStructure holds
// RFormStructUnit lines; an empty structure gives an empty text, whatever the template holds.
[[nodiscard]] QString fnSubm_CreateReplyText(const QString& templateText, const LineList& formStructure,
                                             const QString& body, const TagFallbacks& fallbacks = {});

// The field names of formStructure (RFormStructUnit lines), for filling many bodies with
// FillReplyTags without decoding the structure each time.
[[nodiscard]] QStringList StructureFieldNames(const LineList& formStructure);

// fnSubm_CreateReplyText with the structure's field names already decoded.
[[nodiscard]] QString FillReplyTags(const QString& templateText, const QStringList& fieldNames, const QString& body,
                                    const TagFallbacks& fallbacks = {});

} // namespace velmora
