#pragma once
// The summary shown while the pointer rests on an editor's OK button: one line per item, each
// ending with CR LF, "n/a" for an empty value.

#include "foundation/RecordKinds.h"

#include <QString>

namespace velmora {

// Title, subject, sender e-mail and name, type, attachment and, for HTML, the page.
[[nodiscard]] QString TemplateSummary(const RReplyUnit& record);

// Type, subject, sender, the attachment and page when set, and the receiver.
[[nodiscard]] QString ReplySummary(const RMailUnitOut& record);

} // namespace velmora
