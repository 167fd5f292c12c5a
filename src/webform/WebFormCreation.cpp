/*
 * Puts the web form feature into the main window. The page goes into the work-area page at
 * PageIndex and the dialog is parented to the window. The controller gets both as ports, along
 * with the window's state, commands and message box.
 */
#include "webform/WebFormCreation.h"

#include "shell/window/TfrmMain.h"
#include "webform/TWebFormPage.h"
#include "webform/TformProfileWebForm.h"
#include "webform/WebFormController.h"

#include <QLayout>

#include <stdexcept>

namespace velmora {

WebFormCreation::WebFormCreation(TfrmMain& window, const ProfileSessionState& session)
{
    QWidget* host = window.Page(PageIndex);
    // Without a layout the page could not be placed, so construction fails rather than leave a
    // loose widget.
    if (!host || !host->layout())
        throw std::logic_error("the main window has no page for the web form");
    page_ = new TWebFormPage(host);
    host->layout()->addWidget(page_);
    dialog_ = new TformProfileWebForm(&window, window.Messages());
    controller_ = std::make_unique<WebFormController>(
        window.State(), session, window.Commands(),
        WebFormController::Ports{window.Controller(), window.Messages(), *dialog_, *page_});
}

WebFormCreation::~WebFormCreation()
{
    // The window may outlive this: its command must not reach the controller or the page.
    controller_.reset();
    delete page_;
    delete dialog_;
}

std::unique_ptr<WebFormCreation> InstallWebFormPage(TfrmMain& window, const ProfileSessionState& session)
{
    return std::make_unique<WebFormCreation>(window, session);
}

} // namespace velmora
