/*
 * Builds the editor window and keeps it in step with a MessageEditorModel both ways: the model's
 * signals redraw the text box, the page and command visibility, while edits and cursor moves in
 * the text box go back into the model. The showingModel_ flag keeps text set from the model from
 * being reported back as typing. Editors call SetCommands, SetOkCheck and SetSummary before
 * RunEditor, which shows the model's text and state and runs the dialog modally.
 */
#include "composer/views/TMessageEditorWindow.h"

#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"
#include "shell/window/TformHintArea.h"
#include "composer/MessageEditorModel.h"
#include "composer/views/THtmlPageView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmora {

TMessageEditorWindow::TMessageEditorWindow(QWidget* mainWindow, TformHintArea& hintArea, MessageEditorModel& model,
                                           const QString& objectName, const QString& caption)
    : ResultDialog(mainWindow,
                   Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint,
                   objectName, caption),
      mainWindow_(mainWindow), hintArea_(hintArea), model_(model)
{
    setMinimumSize(600, 450);
    // BuildBody must run before the connections below, which use text_.
    BuildBody();
    connect(&model_, &MessageEditorModel::textReplaced, this, &TMessageEditorWindow::ShowModelText);
    connect(&model_, &MessageEditorModel::stateChanged, this, &TMessageEditorWindow::ShowModelState);
    connect(&model_, &MessageEditorModel::textFocusWanted, this, [this] { text_->setFocus(Qt::OtherFocusReason); });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        // Without this guard, setPlainText in ShowModelText would hand the model its own text back
        // and report cursor moves the user never made.
        if (!showingModel_)
            model_.SetTextFromView(text_->toPlainText());
    });
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!showingModel_)
            model_.OnCursorMoved(text_->textCursor().position());
    });
}

void TMessageEditorWindow::BuildBody()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("panTools"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar_);
    pages_ = new QStackedWidget(this);
    text_ = new QPlainTextEdit(pages_);
    text_->setObjectName(QStringLiteral("txtMailerMsg_Msgs"));
    text_->setAccessibleName(QStringLiteral("Message text"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    html_ = new THtmlPageView(pages_);
    // The text box is index 0 and the HTML view index 1; ShowModelState depends on this order.
    pages_->addWidget(text_);
    pages_->addWidget(html_);
    layout->addWidget(pages_, 1);
    layout->addWidget(BuildBottomBar());
}

QWidget* TMessageEditorWindow::BuildBottomBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 0);
    attachment_ = new QLabel(bar);
    attachment_->setObjectName(QStringLiteral("imgAttachment"));
    attachment_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(20, 20));
    attachment_->setAccessibleName(QStringLiteral("Attachment"));
    attachment_->hide();
    row->addWidget(attachment_);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    ok_ = new QPushButton(QStringLiteral("OK"), bar);
    ok_->setObjectName(QStringLiteral("btControl_OK"));
    ok_->setDefault(true); // Enter outside the text box is OK, never Cancel
    // The filter shows the summary hint while the pointer is over OK.
    ok_->installEventFilter(this);
    row->addWidget(cancel);
    row->addWidget(ok_);
    connect(cancel, &QPushButton::clicked, this, &TMessageEditorWindow::reject);
    connect(ok_, &QPushButton::clicked, this, &TMessageEditorWindow::Confirm);
    return bar;
}

QMenu* TMessageEditorWindow::MenuNamed(const QString& title)
{
    for (QAction* action : menuBar_->actions())
        if (action->menu() && QString(action->text()).remove(QLatin1Char('&')) == title)
            return action->menu();
    // Alt and the first letter opens the menu: the toolbar's buttons take no keyboard focus, so the
    // menus are the keyboard's way to every command.
    return menuBar_->addMenu(QLatin1Char('&') + title);
}

void TMessageEditorWindow::SetCommands(const QList<EditorCommand>& commands)
{
    bool controlDone = false;
    for (const EditorCommand& c : commands) {
        QMenu* menu = MenuNamed(c.menu);
        if (c.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(c.caption, this, c.run);
        action->setToolTip(c.hint.isEmpty() ? c.caption : c.hint);
        // Toolbar buttons reuse the menu's QAction, so hiding the action hides both.
        if (!c.hint.isEmpty())
            toolBar_->addAction(action);
        groupActions_.append({c.group, action});
        // Control menus are never recorded, so the visibility pass never hides them; each group
        // records a menu once.
        if (c.group != EditorCommandGroup::Control && !groupMenus_.contains({c.group, menu}))
            groupMenus_.append({c.group, menu});
        // Complete and Cancel follow the first Control command, so any later Control commands
        // appear below them.
        if (c.group == EditorCommandGroup::Control && !controlDone) {
            controlDone = true;
            menu->addSeparator();
            menu->addAction(QStringLiteral("Complete"), this, &TMessageEditorWindow::Confirm);
            menu->addAction(QStringLiteral("Cancel"), this, &TMessageEditorWindow::reject);
        }
    }
}

void TMessageEditorWindow::ShowModelText()
{
    // Set while the text changes so the textChanged and cursorPositionChanged handlers ignore what
    // this does.
    showingModel_ = true;
    text_->setPlainText(model_.Text());
    QTextCursor cursor = text_->textCursor();
    cursor.setPosition(model_.Cursor());
    text_->setTextCursor(cursor);
    showingModel_ = false;
}

void TMessageEditorWindow::ShowModelState()
{
    const bool htmlPage = model_.CurrentPage() == MessageEditorModel::Page::Html;
    pages_->setCurrentIndex(htmlPage ? 1 : 0);
    // The browser loads a page only when its path differs from the last one shown, so state
    // changes that keep the same page do not reload it.
    if (htmlPage && shownPage_ != model_.Message().HtmlPage) {
        shownPage_ = model_.Message().HtmlPage;
        html_->ShowFile(shownPage_);
    }
    // Only Tags and Attachment actions change visibility; Control and Source actions are left as
    // they are.
    for (const auto& [group, action] : groupActions_) {
        if (group == EditorCommandGroup::Tags)
            action->setVisible(model_.TagCommandsVisible());
        else if (group == EditorCommandGroup::Attachment)
            action->setVisible(model_.AttachmentCommandsVisible());
    }
    // Whole menus hide too, so the HTML page shows no empty Tags or Attachment menu.
    for (const auto& [group, menu] : groupMenus_) {
        if (group == EditorCommandGroup::Tags)
            menu->menuAction()->setVisible(model_.TagCommandsVisible());
        else if (group == EditorCommandGroup::Attachment)
            menu->menuAction()->setVisible(model_.AttachmentCommandsVisible());
    }
    const QString& path = model_.Message().Attachment;
    // An empty path hides the marker; otherwise the full path is its tooltip and description.
    attachment_->setVisible(!path.isEmpty());
    attachment_->setToolTip(path);
    attachment_->setAccessibleDescription(path);
    ShowReadOnly(model_.TextReadOnly());
}

void TMessageEditorWindow::ShowReadOnly(bool readOnly)
{
    text_->setReadOnly(readOnly);
    // A text that takes no typing looks so: it sits on the window's colour instead of the box's.
    QPalette colours = text_->palette();
    colours.setColor(QPalette::Base, palette().color(readOnly ? QPalette::Window : QPalette::Base));
    text_->setPalette(colours);
}

bool TMessageEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ok_ && summary_) {
        if (event->type() == QEvent::Enter) {
            // Escaping comes before the CR LF replacement, so the inserted <br> stays markup while
            // the summary's own text cannot act as markup.
            hintArea_.SetHintText(summary_().toHtmlEscaped().replace(QLatin1String("\r\n"), QLatin1String("<br>")));
            hintArea_.adjustSize();
            // The hint's top-left corner goes to the window's top-left corner on screen.
            hintArea_.move(mapToGlobal(QPoint(0, 0)));
            hintArea_.ShowHint();
        } else if (event->type() == QEvent::Leave) {
            hintArea_.CloseHint();
        }
    }
    // The event is always passed on, so the button still gets it.
    return QDialog::eventFilter(watched, event);
}

bool TMessageEditorWindow::RunEditor()
{
    // Each run takes the main window's current geometry, so the editor covers it.
    if (mainWindow_)
        setGeometry(mainWindow_->geometry());
    // Cleared so that the first ShowModelState loads the HTML page even when it has the same path
    // as a page shown in an earlier run.
    shownPage_.clear();
    ShowModelText();
    ShowModelState();
    if (model_.CurrentPage() == MessageEditorModel::Page::Text)
        text_->setFocus(Qt::OtherFocusReason);
    const bool ok = ExecForOk();
    // The hint is closed however the dialog ended, since it may still be showing if the pointer
    // was on OK.
    hintArea_.CloseHint();
    return ok;
}

void TMessageEditorWindow::Confirm()
{
    // A failing check leaves the window open; with no check set, OK always accepts.
    if (okCheck_ && !okCheck_())
        return;
    accept();
}

} // namespace velmora
