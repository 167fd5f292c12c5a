#pragma once
// The window shared by the message editors: a toolbar and a main menu that run the same commands,
// a page control without tabs holding the text box (txtMailerMsg_Msgs) and the browser view of
// the HTML page, the attachment marker, and "Cancel" / "OK" with the summary shown while the
// pointer rests on OK. It is a passive view of a MessageEditorModel; each editor adds its own
// commands and OK check.

#include "shell/widgets/ResultDialog.h"
#include <QList>

#include <functional>

class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace velmora {

class MessageEditorModel;
class THtmlPageView;
class TformHintArea;

// Which commands a command belongs to: the tag and attachment ones hide with the HTML page.
enum class EditorCommandGroup { Control, Source, Tags, Attachment };

struct EditorCommand {
    EditorCommandGroup group;
    QString menu;    // "Control", "Source", "Tags", "Attachment"
    QString caption; // the menu item
    QString hint;    // the toolbar button's hint; empty: no toolbar button
    std::function<void()> run;
    bool separatorBefore = false;
};

class TMessageEditorWindow : public ResultDialog {
    Q_OBJECT
public:
    TMessageEditorWindow(QWidget* mainWindow, TformHintArea& hintArea, MessageEditorModel& model,
                         const QString& objectName, const QString& caption);

    // The editor's commands in menu order ("Complete" and "Cancel" are added after the first).
    void SetCommands(const QList<EditorCommand>& commands);
    // OK's check (true: close with "ok") and the summary on the OK button.
    void SetOkCheck(std::function<bool()> check) { okCheck_ = std::move(check); }
    void SetSummary(std::function<QString()> summary) { summary_ = std::move(summary); }

    // Shows the editor modally over the main window; true when it closed with "ok".
    [[nodiscard]] bool RunEditor();

    [[nodiscard]] QPlainTextEdit* TextBox() const { return text_; }
    [[nodiscard]] THtmlPageView* HtmlView() const { return html_; }
    [[nodiscard]] QLabel* AttachmentMarker() const { return attachment_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QMenuBar* MenuBar() const { return menuBar_; }
    [[nodiscard]] QToolBar* ToolBar() const { return toolBar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBody();
    QWidget* BuildBottomBar();
    QMenu* MenuNamed(const QString& title);
    void ShowModelText();
    void ShowModelState();
    void ShowReadOnly(bool readOnly);
    void Confirm();

    QWidget* mainWindow_;
    TformHintArea& hintArea_;
    MessageEditorModel& model_;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    THtmlPageView* html_ = nullptr;
    QString shownPage_;
    QLabel* attachment_ = nullptr;
    QPushButton* ok_ = nullptr;
    QList<std::pair<EditorCommandGroup, QAction*>> groupActions_;
    QList<std::pair<EditorCommandGroup, QMenu*>> groupMenus_;
    std::function<bool()> okCheck_;
    std::function<QString()> summary_;
    bool showingModel_ = false;
};

} // namespace velmora
