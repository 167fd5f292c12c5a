#pragma once
// The profile settings pages put into the main window: the profile list of page 0, the general
// settings page (pgWorkArea02), the web form structure page (pgWorkArea03) with its field dialog,
// their controllers and the control bar's Cancel / Complete buttons.
//
// The main window (or whoever builds it) keeps the result for as long as the window lives, and
// installs the pages before the session starts so the first refill of the profile list is ours.
// The window must outlive the pages.

#include <QPointer>

#include <memory>

namespace velmora {

class FormStructureController;
class ProfileListController;
class ProfileSessionController;
class TFormStructureView;
class TProfileGeneralPage;
class TProfileListView;
class TfrmMain;
class TformFormStructField;
struct ProfileSessionState;

class ProfilePages {
public:
    // session: the working copies shared with the other pages of the editing session; it must
    // outlive the pages.
    ProfilePages(TfrmMain& window, ProfileSessionState& session);
    ~ProfilePages();
    ProfilePages(const ProfilePages&) = delete;
    ProfilePages& operator=(const ProfilePages&) = delete;

    [[nodiscard]] ProfileListController& ListController() { return *list_; }
    [[nodiscard]] ProfileSessionController& SessionController() { return *session_; }
    [[nodiscard]] FormStructureController& StructureController() { return *structure_; }
    [[nodiscard]] TProfileGeneralPage& GeneralPage() { return *generalPage_; }
    [[nodiscard]] TformFormStructField& FieldDialog() { return *fieldDialog_; }

private:
    void BuildViews(TfrmMain& window);
    void BuildControllers(TfrmMain& window, ProfileSessionState& session);
    void ConnectViews(TfrmMain& window);

    TfrmMain& window_;
    QPointer<TProfileListView> listView_;        // owned by the window's list control
    QPointer<TFormStructureView> structureView_; // owned by the window's list control
    TProfileGeneralPage* generalPage_ = nullptr;    // owned by pgWorkArea02
    TformFormStructField* fieldDialog_ = nullptr;   // owned by the window
    std::unique_ptr<ProfileListController> list_;
    std::unique_ptr<ProfileSessionController> session_;
    std::unique_ptr<FormStructureController> structure_;
};

// Puts the profile settings pages into the window and binds their commands.
[[nodiscard]] std::unique_ptr<ProfilePages> InstallProfilePages(TfrmMain& window, ProfileSessionState& session);

} // namespace velmora
