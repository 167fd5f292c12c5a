#pragma once
// One submitted form as the form view shows it: the structure's fields in stored order with the
// values the body gives them, then the body's sections the structure does not know (in grey),
// then the date of receipt. Values are plain text; the view never reads them as markup.

#include "submissions/operator/FormContentView.h"

#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QList>

namespace velmora {

namespace FormContentColour {
inline constexpr TextColour Label{62, 62, 62};   // labels of the structure's fields, and default text
inline constexpr TextColour Value{0, 32, 117};   // values of the structure's fields
inline constexpr TextColour Other{128, 128, 128}; // sections the structure does not know, and the date
} // namespace FormContentColour

// The pieces to append for one submission; structure holds RFormStructUnit lines. A field takes
// the value of the body section that matched it (names compared trimmed and without regard to
// case), so a field "Email" shows the section "email". The section "tbID" is never shown.
// Throws ConversionError for a structure line that does not decode.
[[nodiscard]] QList<FormContentPiece> BuildFormContent(const LineList& structure, const RMailUnitIn& submission);

// The date part of a date of receipt as shown ("m/d/yyyy"); empty for no date.
[[nodiscard]] QString FormDateText(const QDateTime& date);

} // namespace velmora
