/*
 * Gives the first reason the general settings values cannot be accepted, checked in this order:
 * title, sender e-mail, then the page of an HTML template. Blanks count as empty, and an empty
 * result means the values pass.
 */
#include "submissions/replies/ReplyTexts.h"
#include "composer/TemplateDialogPorts.h"

namespace velmora {

QString TemplateGeneralRefusal(const TemplateGeneralValues& values)
{
    if (values.name.trimmed().isEmpty())
        return ReplyTexts::NoTitle;
    if (values.senderEmail.trimmed().isEmpty())
        return ReplyTexts::NoSenderEmail;
    if (values.html && values.htmlSource.trimmed().isEmpty())
        return ReplyTexts::NoHtmlPage;
    return {};
}

} // namespace velmora
