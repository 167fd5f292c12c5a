/*
 * Records what the shell's controllers ask of the window, message box, desktop and help viewer, so
 * tests run without widgets and inspect the calls afterwards. RecordingView keeps the last value
 * passed to each ShellView method in an optional that stays empty until the first call.
 * ScriptedMessages replays queued answers, and the desktop and help classes append every request
 * to lists. Tests set outerSize, screen, answers or opens before acting and read the fields
 * afterwards.
 */
#pragma once
// Recording stand-ins for the window, the message box, the desktop and the help viewer, so the
// shell's controllers run headless.

#include "shell/core/DesktopPort.h"
#include "shell/help/HelpViewerPort.h"
#include "foundation/MessageBoxPort.h"
#include "shell/core/ShellView.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace velmora::test {

class RecordingView : public ShellView {
public:
    void ShowPage(int index) override { page = index; }
    void SetModeTitle(const QString& text) override { title = text; }
    void ShowLinkGroup(const QString& name) override { group = name; }
    void SetControlBarVisible(bool visible) override { controlBar = visible; }
    void ShowTopMenu(TopMenu menu) override { topMenu = menu; }
    void SetProfileMenuManaging(bool on) override { managing = on; }
    void ShowProfileList(const QList<RProfileUnit>& profiles) override { shownProfiles = profiles; }
    void SetMenuPanelShown(bool shown) override { panelShown = shown; }
    // Returns outerSize, 640 x 500 unless a test sets it; the quit tests set it and expect it
    // written back as the stored size.
    [[nodiscard]] QSize WindowOuterSize() const override { return outerSize; }
    [[nodiscard]] QSize ScreenSize() const override { return screen; }
    void SetWindowGeometry(const QRect& rect) override { geometry = rect; }
    // Only counts: nothing is closed, so tests check closeCount.
    void CloseWindow() override { ++closeCount; }

    std::optional<int> page;
    std::optional<QString> title;
    std::optional<QString> group;
    std::optional<bool> controlBar;
    std::optional<TopMenu> topMenu;
    std::optional<bool> managing;
    std::optional<QList<RProfileUnit>> shownProfiles;
    std::optional<bool> panelShown;
    std::optional<QRect> geometry;
    QSize outerSize{640, 500};
    // With this default, a 600 x 465 window centres at ((1920 - 600) / 2, (1080 - 465) / 2) =
    // (660, 307), with integer division dropping the half.
    QSize screen{1920, 1080};
    int closeCount = 0;
};

// Answers from a script, in order ("ok" when the script has run out); records every call.
class ScriptedMessages : public MessageBoxPort {
public:
    struct Call {
        QString kind, caption, text;
    };
    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text) override
    {
        calls.append({kind, caption, text});
        // Answers are consumed front first, one per call.
        return answers.isEmpty() ? QStringLiteral("ok") : answers.takeFirst();
    }
    QStringList answers;
    QList<Call> calls;
};

class RecordingDesktop : public DesktopPort {
public:
    void OpenDocument(const QString& path, const std::function<void()>& failed) override
    {
        documents.append(path);
        // The request is recorded before the failure callback runs, and the callback runs
        // synchronously inside this call.
        if (!opens)
            failed();
    }
    void OpenWebAddress(const QUrl& url, const std::function<void()>& failed) override
    {
        addresses.append(url);
        if (!opens)
            failed();
    }
    QStringList documents;
    QList<QUrl> addresses;
    bool opens = true; // false: no program on this desktop opens anything
};

class RecordingHelp : public HelpViewerPort {
public:
    void ShowTopic(const QString& topic) override { topics.append(topic); }
    void ShowContext(int number) override { contexts.append(number); }
    QStringList topics;
    QList<int> contexts;
};

} // namespace velmora::test
