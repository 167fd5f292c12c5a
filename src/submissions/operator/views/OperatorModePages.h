#pragma once
// Operator mode put into the main window: the list page (pgSubmList) and the form view
// (pgSubmAnketa) in place of the window's placeholders, the e-mail dialog, the loading window,
// OperatorState and the operator controllers bound to their commands.
//
// The main window (or whoever builds it) keeps the result for as long as the window lives; the
// window and the mail agent platform must outlive it.

#include "submissions/operator/OperatorState.h"

#include <memory>

namespace velmora {

class EmailCorrection;
class MailAgentPlatform;
class OperatorController;
class SubmissionDisposal;
class SubmissionReceiver;
class TProgressForm;
class TFormContentPage;
class TSubmissionListPage;
class TfrmMain;
class TformChangeEmail;
class TformLoading;

class OperatorModePages {
public:
    // Indices of the list page and the form view in the work area.
    static constexpr int ListPageIndex = 7;
    static constexpr int FormPageIndex = 8;

    OperatorModePages(TfrmMain& window, const MailAgentPlatform& agents);
    ~OperatorModePages();
    OperatorModePages(const OperatorModePages&) = delete;
    OperatorModePages& operator=(const OperatorModePages&) = delete;

    // The state every operator command shares (replying and sending work on it too).
    [[nodiscard]] OperatorState& State() { return state_; }
    [[nodiscard]] OperatorController& Controller() { return *controller_; }
    [[nodiscard]] SubmissionReceiver& Receiver() { return *receiver_; }
    [[nodiscard]] TSubmissionListPage& ListPage() { return *listPage_; }
    [[nodiscard]] TFormContentPage& FormPage() { return *formPage_; }

private:
    void BuildViews(TfrmMain& window);
    void BuildControllers(TfrmMain& window, const MailAgentPlatform& agents);
    void ConnectViews(TfrmMain& window);

    OperatorState state_;
    TSubmissionListPage* listPage_ = nullptr; // owned by the work area page
    TFormContentPage* formPage_ = nullptr;    // owned by the work area page
    TformChangeEmail* emailDialog_ = nullptr; // owned by the window
    TformLoading* loading_ = nullptr;         // owned by the window
    TProgressForm* progress_ = nullptr;       // owned by the window
    std::unique_ptr<OperatorController> controller_;
    std::unique_ptr<SubmissionReceiver> receiver_;
    std::unique_ptr<SubmissionDisposal> disposal_;
    std::unique_ptr<EmailCorrection> correction_;
};

// Puts operator mode into the window and binds its commands.
[[nodiscard]] std::unique_ptr<OperatorModePages> InstallOperatorMode(TfrmMain& window, const MailAgentPlatform& agents);

} // namespace velmora
