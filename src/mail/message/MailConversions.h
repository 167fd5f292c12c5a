#pragma once
// Conversions between mail units and stored records: a received unit becomes a submission
// record, a reply record becomes a unit to send.

#include "mail/message/TMailUnit.h"
#include "foundation/RecordKinds.h"
#include <memory>

namespace velmora {

// A new submission record for a received unit (Replied "no"; Email and Name from the sender,
// which the caller later replaces with the values found in the body).
[[nodiscard]] RMailUnitIn MailUnitToSubmission(const TMailUnit& unit);

// A new unit to send for a reply record. Format "text" (exactly) sends Text as "text/plain", or
// "multipart/alternative" with an attachment; any other Format sends the HTML page's text as
// "text/html", or "multipart/mixed" with an attachment. A missing page gives an empty body.
[[nodiscard]] std::unique_ptr<TMailUnit> MailUnitFromReply(const RMailUnitOut& reply);

// The text of an HTML page as sent: every line followed by CR LF; empty for an empty path or a
// missing file (ReadStoredPage).
[[nodiscard]] QString HtmlPageText(const QString& path);

} // namespace velmora
