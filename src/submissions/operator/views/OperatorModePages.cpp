/*
 * Builds operator mode inside the main window in three ordered steps. First the views are made and
 * placed in the work area pages. Then the controllers are made with references to those views.
 * Last, the view signals are wired to the controllers and to window commands. BuildControllers
 * dereferences the view pointers, so it must follow BuildViews, and ConnectViews captures the
 * controller pointer, so it comes last. The destructor releases every controller before deleting
 * the views they refer to.
 */
#include "submissions/operator/views/OperatorModePages.h"

#include "mail/progress/TProgressForm.h"
#include "shell/core/ShellPicture.h"
#include "shell/help/THelpWindow.h"
#include "shell/window/TfrmMain.h"
#include "submissions/operator/EmailCorrection.h"
#include "submissions/operator/OperatorController.h"
#include "submissions/operator/SubmissionDisposal.h"
#include "submissions/operator/SubmissionReceiver.h"
#include "submissions/operator/views/TFormContentPage.h"
#include "submissions/operator/views/TSubmissionListPage.h"
#include "submissions/operator/views/TformChangeEmail.h"
#include "submissions/operator/views/TformLoading.h"

#include <QLayout>
#include <QMenu>
#include <QTableView>
#include <QTextEdit>

#include <stdexcept>

namespace velmora {

namespace {

// Help context numbers that ConnectViews sets on the list table and on the form box.
constexpr int ListHelpContext = 20;
constexpr int FormHelpContext = 25;

// The work area page, emptied of the placeholder control the window put there.
QWidget* EmptiedPage(TfrmMain& window, int index, const QString& placeholder)
{
    // A window without the page or its layout fails at install time, before anything is deleted or
    // parented to the page.
    QWidget* page = window.Page(index);
    if (!page || !page->layout())
        throw std::logic_error("the main window has no page for operator mode");
    // Only direct children are searched, and a missing placeholder leaves findChild returning
    // null, which delete ignores.
    delete page->findChild<QWidget*>(placeholder, Qt::FindDirectChildrenOnly);
    return page;
}

// Shows the window's context menu of that name for a control.
void AttachMenu(TfrmMain& window, QAbstractScrollArea* control, const QString& menuName)
{
    // A missing menu is skipped, so the control simply has no context menu. Scroll areas report
    // the request in viewport coordinates, hence the mapping through the viewport; the connection
    // dies with the menu.
    QMenu* menu = window.findChild<QMenu*>(menuName);
    if (!menu)
        return;
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint& pos) { menu->popup(control->viewport()->mapToGlobal(pos)); });
}

} // namespace

OperatorModePages::OperatorModePages(TfrmMain& window, const MailAgentPlatform& agents)
{
    BuildViews(window);
    BuildControllers(window, agents);
    ConnectViews(window);
}

void OperatorModePages::BuildControllers(TfrmMain& window, const MailAgentPlatform& agents)
{
    // All four controllers share the one state_ member; the Ports hold references to views that
    // BuildViews has already created.
    controller_ = std::make_unique<OperatorController>(
        window.State(), state_, window.Commands(),
        OperatorController::Ports{window.Controller(), window, window.Messages(), *listPage_, *formPage_, agents});
    // The progress form is passed as a pointer because the receiver treats the sink as optional;
    // here it is always set.
    receiver_ = std::make_unique<SubmissionReceiver>(
        state_, window.Commands(), SubmissionReceiver::Ports{window.Messages(), *loading_, progress_, agents});
    disposal_ = std::make_unique<SubmissionDisposal>(window.State(), state_, window.Commands(),
                                                     SubmissionDisposal::Ports{window.Messages(), *listPage_});
    correction_ = std::make_unique<EmailCorrection>(
        window.State(), state_, window.Commands(), EmailCorrection::Ports{window.Messages(), *listPage_, *formPage_, *emailDialog_});
}

OperatorModePages::~OperatorModePages()
{
    // The controller lets go of its commands first; then nothing of the window reaches it.
    correction_.reset();
    disposal_.reset();
    receiver_.reset();
    controller_.reset();
    // The views go only after every controller that references them is gone. Deleting a Qt child
    // removes it from its parent, so the work area pages and the window never delete these a
    // second time.
    delete progress_;
    delete listPage_;
    delete formPage_;
    delete emailDialog_;
    delete loading_;
}

void OperatorModePages::BuildViews(TfrmMain& window)
{
    const TImageList& pictures = window.Pictures();
    // The placeholder carries the same object name as the table the list page creates, so removing
    // it first leaves one control by that name.
    QWidget* listHost = EmptiedPage(window, ListPageIndex, QStringLiteral("lvSubmList_List"));
    listPage_ = new TSubmissionListPage(pictures.Icon(OperatorController::FormWithoutReplyPicture),
                                        pictures.Icon(OperatorController::RepliedFormPicture),
                                        pictures.Icon(ShellPicture::Correct), listHost);
    listHost->layout()->addWidget(listPage_);
    QWidget* formHost = EmptiedPage(window, FormPageIndex, QStringLiteral("rtfSubmAnketa_Text"));
    formPage_ = new TFormContentPage(pictures.Icon(OperatorController::RepliedFormPicture),
                                     pictures.Icon(ShellPicture::Correct), formHost);
    formHost->layout()->addWidget(formPage_);
    // These three are parented to the main window rather than to a page.
    emailDialog_ = new TformChangeEmail(&window, window.Messages());
    loading_ = new TformLoading(&window);
    progress_ = new TProgressForm(&window);
}

void OperatorModePages::ConnectViews(TfrmMain& window)
{
    OperatorController* controller = controller_.get();
    // The controller receives the selected row, or -1 when the selection is cleared.
    QObject::connect(listPage_, &TSubmissionListPage::rowChosen, listPage_,
                     [controller](int row) { controller->OnListClicked(row); });
    // The controller takes the row before actSubmRev01 runs, so the command sees the clicked row
    // as the chosen one.
    QObject::connect(listPage_, &TSubmissionListPage::rowDoubleClicked, listPage_, [&window, controller](int row) {
        controller->OnListClicked(row);
        window.RunCommand(QStringLiteral("actSubmRev01"));
    });
    QObject::connect(listPage_, &TSubmissionListPage::correctEmailClicked, listPage_,
                     [&window] { window.RunCommand(QStringLiteral("actDBEmail_List")); });
    QObject::connect(formPage_, &TFormContentPage::correctEmailClicked, formPage_,
                     [&window] { window.RunCommand(QStringLiteral("actDBEmail_Form")); });
    THelpWindow::SetHelpContext(listPage_->List(), ListHelpContext);
    THelpWindow::SetHelpContext(formPage_->Box(), FormHelpContext);
    // Both menus are looked up by name in the window; either may be absent.
    AttachMenu(window, listPage_->List(), QStringLiteral("popMenu_SubmList"));
    AttachMenu(window, formPage_->Box(), QStringLiteral("popMenu_SubmForm"));
}

std::unique_ptr<OperatorModePages> InstallOperatorMode(TfrmMain& window, const MailAgentPlatform& agents)
{
    // The caller keeps the result, and the window and the agent platform must outlive it.
    return std::make_unique<OperatorModePages>(window, agents);
}

} // namespace velmora
