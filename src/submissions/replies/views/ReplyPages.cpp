/*
 * Builds and owns the reply parts of the main window. The template part holds the template list
 * page with its editor model, controllers and dialogs, and works on the profile session. The reply
 * part holds the reply editor, the reply command controller and the sending controller, and works
 * on operator mode's state and the shared work_. Dialogs and forms are created with the main
 * window as their parent, and the controllers hold references to the models and dialogs built
 * before them, so construction and destruction follow that order. The accessors hand the built
 * parts to the rest of the window.
 */
#include "submissions/replies/views/ReplyPages.h"

#include "mail/progress/TProgressForm.h"
#include "shell/widgets/ListRows.h"
#include "shell/window/TfrmMain.h"
#include "submissions/operator/views/OperatorModePages.h"
#include "submissions/operator/views/TSubmissionListPage.h"
#include "composer/CaretMemory.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyController.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyTexts.h"
#include "submissions/replies/SendRepliesController.h"
#include "submissions/replies/TemplateEditorController.h"
#include "submissions/replies/TemplateListController.h"
#include "composer/views/TFileChooser.h"
#include "submissions/replies/views/TTemplateListPage.h"
#include "submissions/replies/views/TformAnketaReplyGeneral.h"
#include "submissions/replies/views/TformAnketaReplyReview.h"
#include "submissions/replies/views/TformAnketaReplyTemplates.h"
#include "submissions/replies/views/TformReplyGeneral.h"
#include "submissions/replies/views/TformReplyReview.h"
#include "composer/views/TformReplyTags.h"

#include <QTreeWidget>

#include <stdexcept>

namespace velmora {

ReplyPages::ReplyPages(TfrmMain& window, ProfileSessionState& session, OperatorModePages& operatorMode,
                       const MailAgentPlatform& agents)
{
    // Built first, because both editor models and the template general dialog take the file
    // chooser.
    files_ = std::make_unique<TFileChooser>(&window);
    BuildTemplatePart(window, session);
    BuildReplyPart(window, operatorMode, agents);
}

ReplyPages::~ReplyPages()
{
    // The controllers let go of the commands first; then the windows that show the models go.
    sending_.reset();
    replying_.reset();
    templateList_.reset();
    delete templateWindow_;
    delete replyWindow_;
    delete listPage_;
}

void ReplyPages::BuildTemplatePart(TfrmMain& window, ProfileSessionState& session)
{
    MessageBoxPort& messages = window.Messages();
    // The template model, which takes the shared messages, file chooser and caret memory; the
    // reply model built later takes the same ports.
    templateModel_ = std::make_unique<MessageEditorModel>(
        MessageEditorModel::Options{true, true, QString(ReplyTexts::RemoveAttachmentQuestion)},
        MessageEditorModel::Ports{messages, *files_, ApplicationCaretMemory()});
    templateGeneral_ = new TformReplyGeneral(&window, messages, *files_);
    tags_ = new TformReplyTags(&window, messages);
    templateEditor_ = std::make_unique<TemplateEditorController>(
        session, *templateModel_, TemplateEditorController::Ports{messages, *templateGeneral_, *tags_});
    templateWindow_ = new TformReplyReview(&window, window.HintArea(), *templateEditor_);
    QWidget* page = window.Page(TemplatePageIndex);
    // A main window without a template page stops the install with logic_error rather than leaving
    // the list unbound.
    if (!page)
        throw std::logic_error("the main window has no page for the reply templates");
    QTreeWidget* list = PageListControl(*page, QStringLiteral("lvProReplies_List"), QStringLiteral("Reply templates"));
    listPage_ = new TTemplateListPage(list, list);
    // The general dialog serves both the list's Add command and the editor's general settings
    // command, and templateWindow_ is the port that runs the editor.
    templateList_ = std::make_unique<TemplateListController>(
        session, window.Commands(), *templateEditor_,
        TemplateListController::Ports{window.Controller(), messages, *listPage_, *templateGeneral_, *templateWindow_});
    TemplateListController* controller = templateList_.get();
    // listPage_ is the context object, so these connections end when the list page is deleted.
    QObject::connect(listPage_, &TTemplateListPage::rowClicked, listPage_,
                     [controller](int row) { controller->OnListClicked(row); });
    // The clicked row is recorded first, so the edit command finds it in TemplateIndex.
    QObject::connect(listPage_, &TTemplateListPage::rowDoubleClicked, listPage_, [&window, controller](int row) {
        controller->OnListClicked(row);
        window.RunCommand(QStringLiteral("actProReplySetMain02"));
    });
}

void ReplyPages::BuildReplyPart(TfrmMain& window, OperatorModePages& operatorMode, const MailAgentPlatform& agents)
{
    MessageBoxPort& messages = window.Messages();
    replyModel_ = std::make_unique<MessageEditorModel>(
        MessageEditorModel::Options{false, false, QString(ReplyTexts::RemoveReplyAttachmentQuestion), false},
        MessageEditorModel::Ports{messages, *files_, ApplicationCaretMemory()});
    replyGeneral_ = new TformAnketaReplyGeneral(&window, messages);
    selection_ = new TformAnketaReplyTemplates(&window, messages);
    // The reply editor and ReplyController share work_ together with operator mode's state.
    replyEditor_ = std::make_unique<ReplyEditorController>(
        operatorMode.State(), work_, *replyModel_, ReplyEditorController::Ports{messages, *replyGeneral_, *selection_});
    replyWindow_ = new TformAnketaReplyReview(&window, window.HintArea(), *replyEditor_);
    replying_ = std::make_unique<ReplyController>(
        window.State(), operatorMode.State(), work_, window.Commands(), *replyEditor_,
        ReplyController::Ports{messages, operatorMode.ListPage(), *replyWindow_});
    progress_ = new TProgressForm(&window);
    // The sending controller takes operator mode's state, the command registry, the progress form,
    // the mail agents and the main window.
    sending_ = std::make_unique<SendRepliesController>(operatorMode.State(), window.Commands(),
                                                       SendRepliesController::Ports{messages, *progress_, agents, &window});
}

TemplateListController& ReplyPages::TemplateList()
{
    return *templateList_;
}

TemplateEditorController& ReplyPages::TemplateEditor()
{
    return *templateEditor_;
}

ReplyEditorController& ReplyPages::ReplyEditor()
{
    return *replyEditor_;
}

TformReplyReview& ReplyPages::TemplateWindow()
{
    return *templateWindow_;
}

TformReplyGeneral& ReplyPages::TemplateGeneralDialog()
{
    return *templateGeneral_;
}

TformReplyTags& ReplyPages::TagDialog()
{
    return *tags_;
}

TformAnketaReplyReview& ReplyPages::ReplyWindow()
{
    return *replyWindow_;
}

TformAnketaReplyGeneral& ReplyPages::ReplyGeneralDialog()
{
    return *replyGeneral_;
}

TformAnketaReplyTemplates& ReplyPages::SelectionDialog()
{
    return *selection_;
}

std::unique_ptr<ReplyPages> InstallReplyPages(TfrmMain& window, ProfileSessionState& session,
                                              OperatorModePages& operatorMode, const MailAgentPlatform& agents)
{
    // The caller owns the result; destroying it runs the teardown order above.
    return std::make_unique<ReplyPages>(window, session, operatorMode, agents);
}

} // namespace velmora
