/*
 * Shows help pages in one reusable window. Topic names and context numbers are turned into a page
 * and anchor through HelpTopics, and unknown ones fall back to the contents topic. Every request
 * goes through Open, which brings the window up, checks that the page file exists, and then shows
 * a missing-page notice, scrolls within the current page, or loads a new source. The
 * showingMissing_ flag links ShowMissingPage to Open. AttachHelpKey sends a window's help key
 * through FindHelpContext to ShowContext.
 */
#include "shell/help/THelpWindow.h"

#include <QAction>

#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The accessible name drops the '&' mnemonic markers, so "&Back" reads as "Back"; QString::remove
// changes the string in place, hence the copy.
QToolButton* MakeButton(QWidget* bar, const QString& caption, const char* objectName, int picture)
{
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setObjectName(QLatin1String(objectName));
    QString plain = caption;
    button->setAccessibleName(plain.remove(QLatin1Char('&')));
    button->setIcon(ProgramPictures::ForIndex(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Activating the shortcut clicks the button, so the key and the button share one path, and a
// disabled Back or Forward button ignores its key as well.
void AddKey(QWidget* window, const QKeySequence& key, QToolButton* button)
{
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
}

} // namespace

THelpWindow::THelpWindow(QString helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), helpFolder_(std::move(helpFolder))
{
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(tr("Velmora Help"));
    setAccessibleName(tr("Velmora Help"));
    resize(720, 560);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panHelp_Buttons"));
    // Must come before the connections below, which use the four buttons it creates.
    BuildButtons(bar);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("txtHelp_Text"));
    browser_->setAccessibleName(tr("Help text"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    // Relative links and images on the pages are resolved inside the help folder.
    browser_->setSearchPaths({helpFolder_});
    browser_->document()->setDocumentMargin(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(bar);
    layout->addWidget(browser_, 1);

    // Back and Forward follow the browser's history; BuildButtons starts them disabled until the
    // history allows a step.
    connect(browser_, &QTextBrowser::backwardAvailable, btBack_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, btForward_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &THelpWindow::UpdateTitle);
    connect(btBack_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(btForward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    // Home goes through ShowContents, so it takes the same Open path, including the missing-file
    // check.
    connect(btHome_, &QToolButton::clicked, this, &THelpWindow::ShowContents);
    connect(btClose_, &QToolButton::clicked, this, &THelpWindow::close);
    BindKeys();
    setTabOrder(btBack_, btForward_);
    setTabOrder(btForward_, btHome_);
    setTabOrder(btHome_, btClose_);
    setTabOrder(btClose_, browser_);
}

void THelpWindow::BuildButtons(QWidget* bar)
{
    btBack_ = MakeButton(bar, tr("&Back"), "btHelp_Back", ShellPicture::Previous);
    btForward_ = MakeButton(bar, tr("&Forward"), "btHelp_Forward", ShellPicture::Next);
    btHome_ = MakeButton(bar, tr("&Home"), "btHelp_Home", ShellPicture::Back);
    btClose_ = MakeButton(bar, tr("&Close"), "btHelp_Close", ShellPicture::Delete);
    btBack_->setToolTip(tr("Back to the previous page (Alt+Left)"));
    btForward_->setToolTip(tr("Forward to the next page (Alt+Right)"));
    btHome_->setToolTip(tr("Contents of the help (Alt+Home)"));
    btClose_->setToolTip(tr("Close the help window (Esc)"));
    btBack_->setEnabled(false);
    btForward_->setEnabled(false);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(btBack_);
    row->addWidget(btForward_);
    row->addWidget(btHome_);
    row->addStretch(1);
    row->addWidget(btClose_);
}

void THelpWindow::BindKeys()
{
    AddKey(this, QKeySequence(QKeySequence::Back), btBack_);
    AddKey(this, QKeySequence(QKeySequence::Forward), btForward_);
    // Home has no standard key sequence, so Alt+Home is given explicitly; Escape and the
    // platform's Close key both close the window.
    AddKey(this, QKeySequence(Qt::ALT | Qt::Key_Home), btHome_);
    AddKey(this, QKeySequence(Qt::Key_Escape), btClose_);
    AddKey(this, QKeySequence(QKeySequence::Close), btClose_);
}

void THelpWindow::ShowTopic(const QString& topic)
{
    const HelpLocation where = HelpTopics::LocateTopic(topic);
    // An unknown topic opens the contents location instead.
    Open(where.page.isEmpty() ? HelpTopics::LocateTopic(HelpTopics::ContentsTopic()) : where);
}

void THelpWindow::ShowContext(int contextNumber)
{
    const HelpLocation where = HelpTopics::LocateContext(contextNumber);
    // Example: number 16 opens settings.htm at the anchor "context-16"; a number not in the table,
    // 0 included, opens the contents.
    Open(where.page.isEmpty() ? HelpTopics::LocateTopic(HelpTopics::ContentsTopic()) : where);
}

void THelpWindow::ShowContents()
{
    ShowTopic(HelpTopics::ContentsTopic());
}

void THelpWindow::Open(const HelpLocation& where)
{
    // The window is shown first, so even a missing page brings it up with the notice.
    Present();
    const QUrl url = HelpTopics::LocationUrl(helpFolder_, where);
    const QString path = url.toLocalFile();
    // The check uses the local path without the fragment, so the anchor does not affect it.
    if (!QFileInfo(path).isFile()) {
        ShowMissingPage(path);
        return;
    }
    // After the notice, source() may still report the page shown before it, so without the flag a
    // request for that page would only scroll the notice.
    if (!showingMissing_ && browser_->source() == url) {
        browser_->scrollToAnchor(where.anchor); // same place again: setSource would do nothing
        return;
    }
    showingMissing_ = false;
    browser_->setSource(url);
}

void THelpWindow::ShowMissingPage(const QString& path)
{
    showingMissing_ = true;
    // Clearing the history also disables Back and Forward through their signals, so neither leads
    // away from the notice.
    browser_->clearHistory();
    // The path is HTML-escaped so that characters such as '<' or '&' in it show literally.
    const QString text =
        tr("<h2>The help has not been found</h2>"
           "<p>The help page <b>%1</b> does not exist. The help files may not have been "
           "installed, or they have been removed.</p>"
           "<p>Install Velmora again to restore the help pages. The user manual "
           "(usermanual.htm, in the same folder as the help) describes the program as well.</p>")
            .arg(path.toHtmlEscaped());
    browser_->setHtml(text);
    // setHtml does not go through UpdateTitle, so the plain title is set here.
    setWindowTitle(tr("Velmora Help"));
}

void THelpWindow::UpdateTitle()
{
    const QString title = browser_->documentTitle();
    // Example: a page titled "Modes" gives "Velmora Help - Modes"; a page without a title gives
    // "Velmora Help".
    setWindowTitle(title.isEmpty() ? tr("Velmora Help") : tr("Velmora Help - %1").arg(title));
}

void THelpWindow::Present()
{
    // A minimized window is restored; raise and activateWindow bring an already visible one to the
    // front.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

int THelpWindow::FindHelpContext(const QWidget* widget)
{
    // Walks up the parent chain; zero, negative and non-numeric values are skipped, so a list
    // without a number inside a page carrying 16 gives 16.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(HelpTopics::ContextProperty);
        if (value.isValid() && value.toInt() > 0)
            return value.toInt();
    }
    return 0;
}

void THelpWindow::SetHelpContext(QWidget* widget, int contextNumber)
{
    // FindHelpContext skips values of 0 or less, so setting 0 hides this widget's number and lets
    // a parent's number apply.
    widget->setProperty(HelpTopics::ContextProperty, contextNumber);
}

QAction* THelpWindow::AttachHelpKey(QWidget* window)
{
    // An action rather than a bare shortcut, so a menu can show it with its key.
    auto* action = new QAction(QStringLiteral("Help on this page"), window);
    action->setObjectName(QStringLiteral("mnHelpOnPage"));
    action->setShortcut(QKeySequence(QKeySequence::HelpContents));
    action->setShortcutContext(Qt::WindowShortcut);
    // The shortcut must be added to the window to take effect there; WindowShortcut limits it to
    // that window being active.
    window->addAction(action);
    // Focus outside the window falls back to the window's own number; 0 opens the contents through
    // ShowContext.
    connect(action, &QAction::triggered, this, [this, window] {
        QWidget* focused = QApplication::focusWidget();
        const int number = FindHelpContext(focused && window->isAncestorOf(focused) ? focused : window);
        ShowContext(number);
    });
    return action;
}

} // namespace velmora
