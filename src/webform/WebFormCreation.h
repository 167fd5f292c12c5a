#pragma once
// "Create submission form" put into the main window: the web form page (pgWorkArea07) with its
// browser, the dialog TformProfileWebForm and the command's controller.
//
// The main window (or whoever builds it) keeps the result for as long as the window lives; the
// window and the session state must outlive it.

#include <memory>

namespace velmora {

class TWebFormPage;
class TfrmMain;
class TformProfileWebForm;
class WebFormController;
struct ProfileSessionState;

class WebFormCreation {
public:
    // Index of pgWorkArea07 in the work area.
    static constexpr int PageIndex = 6;

    WebFormCreation(TfrmMain& window, const ProfileSessionState& session);
    ~WebFormCreation();
    WebFormCreation(const WebFormCreation&) = delete;
    WebFormCreation& operator=(const WebFormCreation&) = delete;

    [[nodiscard]] WebFormController& Controller() { return *controller_; }
    [[nodiscard]] TWebFormPage& Page() { return *page_; }
    [[nodiscard]] TformProfileWebForm& Dialog() { return *dialog_; }

private:
    TWebFormPage* page_ = nullptr;          // owned by pgWorkArea07
    TformProfileWebForm* dialog_ = nullptr; // owned by the window
    std::unique_ptr<WebFormController> controller_;
};

// Puts the web form page and dialog into the window and binds actProfileSet07.
[[nodiscard]] std::unique_ptr<WebFormCreation> InstallWebFormPage(TfrmMain& window, const ProfileSessionState& session);

} // namespace velmora
