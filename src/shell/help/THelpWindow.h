#pragma once
// The help window: one window, reused for every help request, that shows the help pages of the
// program folder with Back, Forward, Home and Close. It opens a topic by name or by a control's
// help context number and scrolls to the section's anchor.

#include "shell/help/HelpTopics.h"
#include "shell/help/HelpViewerPort.h"

#include <QAction>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace velmora {

class THelpWindow : public QWidget, public HelpViewerPort {
    Q_OBJECT
public:
    // helpFolder: the folder of the help pages (HelpTopics::HelpFolder of the program folder).
    explicit THelpWindow(QString helpFolder, QWidget* parent = nullptr);
    THelpWindow(const THelpWindow&) = delete;
    THelpWindow& operator=(const THelpWindow&) = delete;

    void ShowTopic(const QString& topic) override;
    void ShowContext(int contextNumber) override;
    // Shows the contents page.
    void ShowContents();

    // The help context number of a control: its own, else that of the nearest parent having
    // one; 0 when none has.
    [[nodiscard]] static int FindHelpContext(const QWidget* widget);
    // Gives a control its help context number.
    static void SetHelpContext(QWidget* widget, int contextNumber);
    // Makes the help key (F1) in that window open the section of the focused control.
    // The window's help key (F1) as an action of the window, returned so a menu can show it.
    QAction* AttachHelpKey(QWidget* window);

private:
    void BuildButtons(QWidget* bar);
    void BindKeys();
    void Open(const HelpLocation& where);
    void ShowMissingPage(const QString& path);
    void UpdateTitle();
    void Present();

    QString helpFolder_;
    bool showingMissing_ = false; // the window shows the missing-page text, not a help page
    QTextBrowser* browser_ = nullptr;
    QToolButton* btBack_ = nullptr;
    QToolButton* btForward_ = nullptr;
    QToolButton* btHome_ = nullptr;
    QToolButton* btClose_ = nullptr;
};

} // namespace velmora
