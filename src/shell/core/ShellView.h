#pragma once
// What the shell's controllers ask of the main window. TfrmMain implements it; controller tests
// record the calls.

#include "foundation/RecordKinds.h"
#include "shell/core/ShellMode.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace velmora {

class ShellView {
public:
    virtual ~ShellView() = default;
    // Shows one page of the work area (0..9).
    virtual void ShowPage(int index) = 0;
    // Text of the title bar (lblMode).
    virtual void SetModeTitle(const QString& text) = 0;
    // Shows one named link group of the side panel.
    virtual void ShowLinkGroup(const QString& name) = 0;
    // Shows or hides the Cancel / Complete bar.
    virtual void SetControlBarVisible(bool visible) = 0;
    // Makes this mode menu the only visible one of the five.
    virtual void ShowTopMenu(TopMenu menu) = 0;
    // Switches the profile list's context menu between its manager items (true) and its
    // start-page items (false).
    virtual void SetProfileMenuManaging(bool managing) = 0;
    // Fills the profile list of page 0 (one row per profile, in order).
    virtual void ShowProfileList(const QList<RProfileUnit>& profiles) = 0;
    // Shows or hides the side panel and ticks "Show Menu Panel" / "Hide Menu Panel" to match.
    virtual void SetMenuPanelShown(bool shown) = 0;
    // Outer size of the main window (frame included).
    [[nodiscard]] virtual QSize WindowOuterSize() const = 0;
    // Size of the screen the window is on.
    [[nodiscard]] virtual QSize ScreenSize() const = 0;
    // Places the window: rect in screen coordinates relative to the screen's top-left corner.
    virtual void SetWindowGeometry(const QRect& rect) = 0;
    // Closes the main window, which ends the program.
    virtual void CloseWindow() = 0;
};

} // namespace velmora
