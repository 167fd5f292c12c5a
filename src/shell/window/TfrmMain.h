#pragma once
// The main window: work area of ten pages with its title bar and control bar, the side panel of
// task links, the menu bar and the context menus. It is a passive view of ShellController: every
// menu item, context-menu item and link runs a command of the CommandRegistry, and the window
// mirrors each command onto the QAction of the same name (actSubmList05, ...). While a mail run is
// in progress the run owns the window: every action, menu, link, list and key of the window is
// disabled, and closing the window asks first (TfrmMainRun.cpp).

#include "shell/core/CommandRegistry.h"
#include "shell/core/DesktopPort.h"
#include "shell/core/ShellState.h"
#include "shell/core/ShellView.h"
#include "foundation/StatusPort.h"
#include "shell/widgets/TImageList.h"

#include <QHash>
#include <QKeySequence>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTreeWidget;

namespace velmora {

class MessageBoxPort;
class ShellController;
class StartupController;
class THelpWindow;
class TLinkPanel;
class TLinkPanelManager;
class TformHintArea;
class WidgetMessageBox;

class TfrmMain : public QMainWindow, public ShellView, public DesktopPort, public StatusPort {
    Q_OBJECT
public:
    static constexpr int PageCount = 10;
    static constexpr int SidePanelWidth = 200;
    // The point size of the program's text.
    static constexpr int ProgramFontPoints = 8;

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // Start-up after the splash: load the store, size and centre the window while it is still
    // hidden, show it, then enter the first mode (so a message at start-up is placed against a
    // window that already stands where it will stay).
    void StartSession();

    [[nodiscard]] ShellState& State() { return state_; }
    [[nodiscard]] CommandRegistry& Commands() { return commands_; }
    [[nodiscard]] ShellController& Controller() { return *controller_; }
    [[nodiscard]] MessageBoxPort& Messages();
    [[nodiscard]] TformHintArea& HintArea() { return *hintArea_; }
    [[nodiscard]] const TImageList& Pictures() const { return pictures_; }
    [[nodiscard]] TLinkPanelManager* PanelManager() const { return panelManager_; }
    // The named command's action, or nullptr.
    [[nodiscard]] QAction* FindCommandAction(const QString& name) const { return actions_.value(name); }
    // Page index of the work area (0..9), for the parts that fill it.
    [[nodiscard]] QWidget* Page(int index) const;
    [[nodiscard]] QPushButton* CancelButton() const { return btControlCancel_; }
    [[nodiscard]] QPushButton* CompleteButton() const { return btControlOk_; }
    // Runs a command the user picked (nothing during a mail run); platform errors end it with the
    // standard error message.
    void RunCommand(const QString& name);
    // True while a mail run holds the window (everything of it disabled).
    [[nodiscard]] bool HeldByMailRun() const { return runActive_; }
    // Shows the about window (modal).
    void ShowAbout();

    // ShellView
    void ShowPage(int index) override;
    void SetModeTitle(const QString& text) override;
    void ShowLinkGroup(const QString& name) override;
    void SetControlBarVisible(bool visible) override;
    void ShowTopMenu(TopMenu menu) override;
    // StatusPort: the note stays a few seconds in the status bar.
    void ShowStatus(const QString& text) override;
    void SetProfileMenuManaging(bool managing) override;
    void ShowProfileList(const QList<RProfileUnit>& profiles) override;
    void SetMenuPanelShown(bool shown) override;
    [[nodiscard]] QSize WindowOuterSize() const override;
    [[nodiscard]] QSize ScreenSize() const override;
    void SetWindowGeometry(const QRect& rect) override;
    void CloseWindow() override;

    // DesktopPort
    void OpenDocument(const QString& path, const std::function<void()>& failed) override;
    void OpenWebAddress(const QUrl& url, const std::function<void()>& failed) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // During a mail run: swallows the user's input to this window and its pop-up menus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TfrmMain.cpp: the frame of the window.
    static void UseProgramFont();
    void BuildFrame();
    QWidget* BuildTitleBar();
    QWidget* BuildControlBar();
    void ShowError(const QString& text);
    void OpenWithDesktop(const QUrl& url, const std::function<void()>& failed);
    void ApplyOuterGeometry(const QRect& rect);
    [[nodiscard]] bool FrameKnown() const;
    // The minimum size is an outer size: once the window manager's frame is known, the inside
    // may be smaller by the frame.
    void HoldMinimumToOuterSize();
    // TfrmMainActions.cpp: one QAction per command, kept in step with the registry.
    void CreateActions();
    void MirrorCommand(const QString& name);
    QAction* CommandAction(const QString& name);
    QAction* AddMenuItem(QMenu* menu, const QString& caption, const QString& command);
    [[nodiscard]] static QKeySequence CommandKey(const QString& name);
    void ConnectCommandKey(const QString& name);
    // TfrmMainMenus.cpp: the menu bar.
    void CreateMenus();
    QMenu* AddModeMenu(const QString& title, const QString& objectName, TopMenu menu);
    void AddItems(QMenu* menu, const QList<std::pair<const char*, const char*>>& items);
    // Database mode's commands: its menu and the result list's context menu hold the same items.
    static const QList<std::pair<const char*, const char*>>& DatabaseItems();
    void CreateViewMenu();
    void CreateHelpMenu();
    // TfrmMainPages.cpp: the pages with their placeholder controls and context menus.
    void CreatePages();
    QWidget* AddPage(int index);
    QTreeWidget* AddListControl(int page, const QString& name, const QString& caption, const QStringList& columns);
    void AttachPopup(QWidget* control, QMenu* menu);
    QMenu* CreatePopup(const QString& name, const QList<std::pair<const char*, const char*>>& items);
    void CreateProfileListPopup(QWidget* control);
    void CreatePopups();
    // TfrmMainRun.cpp: a mail run owns the window from its start to its end.
    void WatchMailRuns();
    void HoldForMailRun();
    void ReleaseAfterMailRun();
    // Closes the window when a close was accepted during a run that has now ended.
    void CloseIfRunOver();
    [[nodiscard]] bool OwnedByWindow(const QObject* object) const;
    // TfrmMainPanel.cpp: the side panel's link panels and groups.
    void CreatePanel();
    TLinkPanel* NewLinkPanel(const QStringList& actions);

    ShellState state_;
    CommandRegistry commands_;
    TImageList pictures_;
    std::unique_ptr<WidgetMessageBox> messages_;
    std::unique_ptr<THelpWindow> help_;
    std::unique_ptr<StartupController> startup_;
    std::unique_ptr<ShellController> controller_;
    std::unique_ptr<TformHintArea> hintArea_;

    QHash<QString, QAction*> actions_;
    static constexpr int StatusNoteMs = 6000;
    bool menusCreated_ = false;
    QSet<QString> menuBarCommands_;
    QMultiHash<QString, QAction*> menuItems_;
    QMap<TopMenu, QMenu*> modeMenus_;
    QList<QAction*> profilePopupStartItems_;
    QList<QAction*> profilePopupManagerItems_;
    QAction* showPanelItem_ = nullptr;
    QAction* hidePanelItem_ = nullptr;

    // The outer rectangle asked for before the window manager's frame was known; applied again
    // once it is, so that the stored outer size comes back the same at every start.
    std::optional<QRect> pendingOuterGeometry_;
    static constexpr int FrameWaitMilliseconds = 1000;

    // The mail run in progress: the state of each action and shortcut of the window before it,
    // put back at its end (command actions are mirrored from the registry again instead).
    bool runActive_ = false;
    bool closeAfterRun_ = false;
    int commandDepth_ = 0;
    QList<std::pair<QPointer<QAction>, bool>> heldActions_;
    QList<std::pair<QPointer<QShortcut>, bool>> heldShortcuts_;
    QPointer<QWidget> focusBeforeRun_;

    QStackedWidget* pageWorkArea_ = nullptr;
    QLabel* lblMode_ = nullptr;
    QWidget* panWorkAreaControl_ = nullptr;
    QPushButton* btControlCancel_ = nullptr;
    QPushButton* btControlOk_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    QTreeWidget* lvProListList_ = nullptr;
    TLinkPanelManager* panelManager_ = nullptr;
};

} // namespace velmora
