/*
 * Holds the web form dialog's checks. Refusal tests the recipient and then the template file,
 * Accept shows that refusal as a warning, and TemplateAfterChoice keeps the old path unless the
 * new choice is an existing file.
 */
#include "webform/WebFormDialogRules.h"

#include "foundation/MessageBoxPort.h"
#include "webform/TemplateEngine.h"
#include "webform/WebFormTexts.h"

#include <QFileInfo>

namespace velmora::WebFormDialogRules {

QString TemplateFile(const QString& templateBox)
{
    return TrimBlanksAndControls(templateBox);
}

QString Refusal(const WebFormDialogValues& values)
{
    if (TrimBlanksAndControls(values.recipient).isEmpty())
        return WebFormTexts::NoRecipient;
    const QString file = TemplateFile(values.templatePath);
    // A folder, or a path that names nothing, fails isFile and counts as no template.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return WebFormTexts::NoTemplate;
    return {};
}

bool Accept(const WebFormDialogValues& values, MessageBoxPort& messages)
{
    const QString refusal = Refusal(values);
    if (refusal.isEmpty())
        return true;
    (void)messages.GetAnswer(WebFormTexts::Warning, WebFormTexts::Restricted, refusal);
    return false;
}

QString TemplateAfterChoice(const QString& current, const QString& chosen)
{
    return !chosen.isEmpty() && QFileInfo(chosen).isFile() ? chosen : current;
}

} // namespace velmora::WebFormDialogRules
