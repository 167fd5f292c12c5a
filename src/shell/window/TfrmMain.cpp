#include "shell/window/TfrmMain.h"

#include "shell/help/HelpTopics.h"
#include "foundation/ProfileStore.h"
#include "mail/transport/MailRunState.h"
#include "shell/core/ShellController.h"
#include "shell/window/ShellPictureList.h"
#include "shell/core/StartupController.h"
#include "shell/help/THelpWindow.h"
#include "shell/widgets/TLinkPanelManager.h"
#include "shell/window/TformHintArea.h"
#include "shell/widgets/TfrmMsgBox.h" // WidgetMessageBox.h needs the complete type
#include "shell/widgets/WidgetMessageBox.h"
#include "shell/core/WindowSizeRules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace velmora {

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent), pictures_(ShellPictureList::Build())
{
    UseProgramFont();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VELMORA"));
    setMinimumSize(WindowSizeRules::MinimumWidth, WindowSizeRules::MinimumHeight);
    messages_ = std::make_unique<WidgetMessageBox>(this);
    help_ = std::make_unique<THelpWindow>(HelpTopics::HelpFolder(ProgramFolder()));
    hintArea_ = std::make_unique<TformHintArea>();
    startup_ = std::make_unique<StartupController>(state_, commands_, *this, *messages_);
    controller_ = std::make_unique<ShellController>(state_, commands_, *startup_,
                                                    ShellController::Ports{*this, *messages_, *this, *help_});
    BuildFrame();
    CreateActions();
    CreateMenus();
    // A quiet status bar: it shows only while a finished command's short note stands in it, so
    // the work area keeps its full height otherwise.
    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    status->hide();
    connect(status, &QStatusBar::messageChanged, status,
            [status](const QString& text) { status->setVisible(!text.isEmpty()); });
    CreatePages();
    CreatePanel();
    // F1, the help of the page on screen, is shown in the Help menu after "Help Topics".
    QAction* pageHelp = help_->AttachHelpKey(this);
    if (auto* menu = findChild<QMenu*>(QStringLiteral("menuHelp")))
        menu->insertAction(findChild<QAction*>(QStringLiteral("mnWebSite")), pageHelp);
    WatchMailRuns();
}

TfrmMain::~TfrmMain()
{
    // An opener still running (xdg-open waiting for the browser it started) is left to run on
    // rather than killed with the window, which could take the browser with it.
    for (QProcess* opener : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (opener->state() != QProcess::NotRunning)
            opener->setParent(nullptr);
    }
}

void TfrmMain::UseProgramFont()
{
    // Every window of the program writes at 8 points, the size its pages are laid out for: each
    // page fits the smallest window (600 x 465) without a scroll bar.
    QFont font = QApplication::font();
    if (font.pointSize() != ProgramFontPoints) {
        font.setPointSize(ProgramFontPoints);
        QApplication::setFont(font);
    }
}

MessageBoxPort& TfrmMain::Messages()
{
    return *messages_;
}

void TfrmMain::BuildFrame()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* workPanel = new QWidget(central);
    workPanel->setObjectName(QStringLiteral("WorkPanel"));
    auto* column = new QVBoxLayout(workPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTitleBar());
    pageWorkArea_ = new QStackedWidget(workPanel);
    pageWorkArea_->setObjectName(QStringLiteral("pageWorkArea"));
    column->addWidget(pageWorkArea_, 1);
    column->addWidget(BuildControlBar());
    row->addWidget(workPanel, 1);
    mainPanel_ = new QWidget(central);
    mainPanel_->setObjectName(QStringLiteral("MainPanel"));
    mainPanel_->setAccessibleName(QStringLiteral("Task links"));
    mainPanel_->setFixedWidth(SidePanelWidth);
    mainPanel_->setAutoFillBackground(true);
    QPalette palette = mainPanel_->palette();
    palette.setColor(QPalette::Window, QColor(0x8E, 0xA6, 0xDE));
    mainPanel_->setPalette(palette);
    row->addWidget(mainPanel_);
    setCentralWidget(central);
}

QWidget* TfrmMain::BuildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("panWorkAreaLabel"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#panWorkAreaLabel{background:#316AC5;}"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 5, 10, 5);
    lblMode_ = new QLabel(bar);
    lblMode_->setObjectName(QStringLiteral("lblMode"));
    // Mode titles carry profile names the user typed: shown as they are, never as markup.
    lblMode_->setTextFormat(Qt::PlainText);
    // No accessible name of its own: assistive tools read the title it shows.
    lblMode_->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    lblMode_->setMinimumHeight(lblMode_->fontMetrics().height());
    layout->addWidget(lblMode_);
    return bar;
}

QWidget* TfrmMain::BuildControlBar()
{
    panWorkAreaControl_ = new QWidget(this);
    panWorkAreaControl_->setObjectName(QStringLiteral("panWorkAreaControl"));
    auto* layout = new QHBoxLayout(panWorkAreaControl_);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addStretch(1);
    btControlCancel_ = new QPushButton(QStringLiteral("Cancel"), panWorkAreaControl_);
    btControlCancel_->setObjectName(QStringLiteral("btControl_Cancel"));
    btControlOk_ = new QPushButton(QStringLiteral("Complete"), panWorkAreaControl_);
    btControlOk_->setObjectName(QStringLiteral("btControl_OK"));
    layout->addWidget(btControlCancel_);
    layout->addWidget(btControlOk_);
    panWorkAreaControl_->hide();
    return panWorkAreaControl_;
}

void TfrmMain::StartSession()
{
    try {
        startup_->LoadState();
        startup_->ApplyStoredWindowSize();
        show();
        startup_->ReportStoredSizeProblems();
        startup_->ChooseFirstMode();
    } catch (const std::exception& error) {
        show();
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TfrmMain::RunCommand(const QString& name)
{
    ++commandDepth_;
    try {
        commands_.RunByUser(name);
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    --commandDepth_;
    // A close accepted during a run takes effect once the command that ran it has finished.
    CloseIfRunOver();
}

void TfrmMain::ShowError(const QString& text)
{
    (void)messages_->GetAnswer(MessageKinds::Mistake, MessageKinds::Restricted, text);
}

QWidget* TfrmMain::Page(int index) const
{
    return pageWorkArea_->widget(index);
}

void TfrmMain::ShowPage(int index)
{
    pageWorkArea_->setCurrentIndex(index);
}

void TfrmMain::SetModeTitle(const QString& text)
{
    lblMode_->setText(text);
}

void TfrmMain::ShowLinkGroup(const QString& name)
{
    panelManager_->ShowGroup(name);
}

void TfrmMain::SetControlBarVisible(bool visible)
{
    panWorkAreaControl_->setVisible(visible);
}

void TfrmMain::ShowStatus(const QString& text)
{
    statusBar()->showMessage(text, StatusNoteMs);
}

void TfrmMain::ShowTopMenu(TopMenu menu)
{
    for (auto it = modeMenus_.cbegin(); it != modeMenus_.cend(); ++it)
        it.value()->menuAction()->setVisible(it.key() == menu);
    // Quitting is in the Control menu only; in the other modes the window takes Ctrl+Q itself.
    if (QAction* quit = actions_.value(QStringLiteral("actMainExit"))) {
        if (menu == TopMenu::Control)
            removeAction(quit);
        else
            addAction(quit);
    }
}

void TfrmMain::SetMenuPanelShown(bool shown)
{
    mainPanel_->setVisible(shown);
    showPanelItem_->setChecked(shown);
    hidePanelItem_->setChecked(!shown);
}

QSize TfrmMain::WindowOuterSize() const
{
    return frameGeometry().size();
}

QSize TfrmMain::ScreenSize() const
{
    const QScreen* current = screen();
    return current ? current->geometry().size() : QSize(1024, 768);
}

void TfrmMain::SetWindowGeometry(const QRect& rect)
{
    if (FrameKnown()) {
        pendingOuterGeometry_.reset();
        ApplyOuterGeometry(rect);
        return;
    }
    // The window manager reports its frame some time after the window is mapped. A hidden window
    // takes the rectangle now and is corrected once the frame is known. A window already mapped
    // waits for the frame: resizing it twice in quick succession lets the first request win.
    pendingOuterGeometry_ = rect;
    if (!isVisible()) {
        ApplyOuterGeometry(rect);
        return;
    }
    // Without a window manager no frame ever comes; then the rectangle is the window's own.
    QTimer::singleShot(FrameWaitMilliseconds, this, [this] {
        if (pendingOuterGeometry_) {
            ApplyOuterGeometry(*pendingOuterGeometry_);
            pendingOuterGeometry_.reset();
        }
    });
}

bool TfrmMain::FrameKnown() const
{
    // Until the window manager has reported its frame, frame and client are the same size.
    return isVisible() && frameGeometry().size() != size();
}

void TfrmMain::ApplyOuterGeometry(const QRect& rect)
{
    const QSize frame = frameGeometry().size() - size();
    resize(rect.size() - frame);
    const QScreen* current = screen();
    const QPoint origin = current ? current->geometry().topLeft() : QPoint();
    move(origin + rect.topLeft());
}

void TfrmMain::HoldMinimumToOuterSize()
{
    const QSize frame = frameGeometry().size() - size();
    const QSize inside(WindowSizeRules::MinimumWidth - frame.width(), WindowSizeRules::MinimumHeight - frame.height());
    if (minimumSize() != inside)
        setMinimumSize(inside);
}

bool TfrmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && FrameKnown()) {
        HoldMinimumToOuterSize();
        if (pendingOuterGeometry_) {
            const QRect rect = *pendingOuterGeometry_;
            pendingOuterGeometry_.reset();
            ApplyOuterGeometry(rect);
        }
    }
    return handled;
}

void TfrmMain::CloseWindow()
{
    close();
}

void TfrmMain::OpenDocument(const QString& path, const std::function<void()>& failed)
{
    OpenWithDesktop(QUrl::fromLocalFile(path), failed);
}

void TfrmMain::OpenWebAddress(const QUrl& url, const std::function<void()>& failed)
{
    OpenWithDesktop(url, failed);
}

void TfrmMain::OpenWithDesktop(const QUrl& url, const std::function<void()>& failed)
{
    // xdg-open tells by its exit code whether it found a program; Qt's own opener starts it
    // detached and never learns. Without xdg-open, Qt's opener (a desktop portal) is asked.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            failed();
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::finished, this, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            failed();
    });
    connect(process, &QProcess::errorOccurred, this, [process, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            failed();
        }
    });
    // One argument, no shell: an absolute path or an http(s) address.
    process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (closeAfterRun_) {
        // Already agreed to: the window closes once the run and its command have ended.
        if (MailRunState::Instance().IsActive() || commandDepth_ > 0) {
            event->ignore();
            return;
        }
    } else {
        const CloseDecision decision = controller_->DecideClose();
        if (decision != CloseDecision::Now) {
            event->ignore();
            if (decision == CloseDecision::AfterRun) {
                closeAfterRun_ = true;
                // The run may already be over, with no command left to finish.
                QTimer::singleShot(0, this, &TfrmMain::CloseIfRunOver);
            }
            return;
        }
    }
    closeAfterRun_ = false;
    // Closing writes nothing: only the exit command finishes the session.
    help_->close();
    hintArea_->CloseHint();
    event->accept();
}

} // namespace velmora
