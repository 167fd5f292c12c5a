/*
 * Gives RequiredBlank when the sender e-mail or subject trims to empty, and an empty text
 * otherwise.
 */
#include "submissions/replies/ReplyDialogPorts.h"
#include "submissions/replies/ReplyTexts.h"

namespace velmora {

QString ReplyGeneralRefusal(const ReplyGeneralValues& values)
{
    if (values.senderEmail.trimmed().isEmpty() || values.subject.trimmed().isEmpty())
        return ReplyTexts::RequiredBlank;
    return {};
}

} // namespace velmora
