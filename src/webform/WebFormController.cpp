/*
 * Runs the "Create submission form" command. The constructor makes CreateSubmissionForm the
 * command's handler, and the destructor clears it so the registry cannot reach a destroyed
 * controller. The command fills the dialog with defaults and turns the chosen template and the
 * session's form structure into a page. It writes that page into the program folder, then switches
 * the shell to the preview and has the page's browser open the file.
 */
#include "webform/WebFormController.h"

#include "profiles/ProfileSessionState.h"
#include "foundation/StoreError.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/ProfileStore.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "foundation/TextUtils.h"
#include "webform/WebFormDialogPort.h"
#include "webform/WebFormDialogRules.h"
#include "webform/WebFormGenerator.h"
#include "webform/WebFormPageView.h"
#include "webform/WebFormTexts.h"

#include <QFileInfo>

namespace velmora {

WebFormController::WebFormController(ShellState& state, const ProfileSessionState& session,
                                     CommandRegistry& commands, Ports ports)
    : state_(state), session_(session), commands_(commands), ports_(ports)
{
    commands_.SetHandler(WebFormTexts::Command, [this] { CreateSubmissionForm(); });
}

WebFormController::~WebFormController()
{
    commands_.SetHandler(WebFormTexts::Command, {});
}

QString WebFormController::DefaultTemplatePath()
{
    return JoinPath(ProgramFolder(), StoreFileName::WebFormTemplate);
}

QString WebFormController::ResultPath()
{
    return JoinPath(ProgramFolder(), StoreFileName::WebForm);
}

QString WebFormController::DefaultReturnUrl() const
{
    const QString stored = state_.AppSettings.GetValue(WebFormTexts::DefaultReturnUrlKey).trimmed();
    // A missing setting, or one of blanks only, gives "/".
    return stored.isEmpty() ? QString(WebFormTexts::DefaultReturnUrl) : stored;
}

WebFormDialogValues WebFormController::InitialValues() const
{
    WebFormDialogValues values;
    values.title = state_.CurrentProfile.Name;
    const QString templatePath = DefaultTemplatePath();
    // When no default template file exists the box stays empty, so the dialog's check refuses "OK"
    // until a template is chosen.
    if (QFileInfo(templatePath).isFile())
        values.templatePath = templatePath;
    return values;
}

void WebFormController::CreateSubmissionForm()
{
    const std::optional<WebFormDialogValues> chosen = ports_.dialog.RunWebFormDialog(InitialValues());
    if (!chosen)
        return;
    // The path is trimmed as the dialog's check trimmed it, so the file read here is the one
    // Refusal found to exist.
    const QString templateText = ReadWholeFile(WebFormDialogRules::TemplateFile(chosen->templatePath));
    // Both the typed return address and the setting's default go in, and the generator uses the
    // default only when the typed one is blank.
    const WebFormContent content{session_.FormStructure, chosen->recipient, state_.CurrentProfile.Id,
                                 chosen->title, chosen->returnUrl, DefaultReturnUrl()};
    const std::optional<QString> page = WebFormGenerator::Generate(templateText, content);
    // With no "fields" block nothing is written, so an earlier webform.htm stays as it was.
    if (!page) {
        (void)ports_.messages.GetAnswer(WebFormTexts::Mistake, WebFormTexts::Restricted, WebFormTexts::NotATemplate);
        return;
    }
    const QString result = ResultPath();
    // If this throws, the report, the preview and the browser update are all skipped.
    WriteWholeFileOrThrow(result, *page);
    (void)ports_.messages.GetAnswer(WebFormTexts::Info, WebFormTexts::Completed, WebFormTexts::Created + result);
    ports_.shell.EnterWebFormPreview();
    ports_.page.ShowWebForm(result);
}

} // namespace velmora
