#pragma once
// The reply templates page of profile editing, the template and reply editors with their dialogs,
// and the reply and sending commands of operator mode, put into the main window.
//
// Whoever builds the main window keeps the result for as long as the window lives, and installs
// it after operator mode (sending follows operator mode's opening command). The window, the
// profile editing session, operator mode and the mail agent platform must outlive it.

#include "submissions/replies/ReplyWork.h"

#include <QPointer>

#include <memory>

namespace velmora {

class FileChooserPort;
class MailAgentPlatform;
class MessageEditorModel;
class OperatorModePages;
class ReplyController;
class ReplyEditorController;
class SendRepliesController;
class TProgressForm;
class TTemplateListPage;
class TemplateEditorController;
class TemplateListController;
class TfrmMain;
class TformAnketaReplyGeneral;
class TformAnketaReplyReview;
class TformAnketaReplyTemplates;
class TformReplyGeneral;
class TformReplyReview;
class TformReplyTags;
struct ProfileSessionState;

class ReplyPages {
public:
    static constexpr int TemplatePageIndex = 3;

    ReplyPages(TfrmMain& window, ProfileSessionState& session, OperatorModePages& operatorMode,
               const MailAgentPlatform& agents);
    ~ReplyPages();
    ReplyPages(const ReplyPages&) = delete;
    ReplyPages& operator=(const ReplyPages&) = delete;

    [[nodiscard]] TemplateListController& TemplateList();
    [[nodiscard]] TemplateEditorController& TemplateEditor();
    [[nodiscard]] ReplyEditorController& ReplyEditor();
    [[nodiscard]] TformReplyReview& TemplateWindow();
    [[nodiscard]] TformReplyGeneral& TemplateGeneralDialog();
    [[nodiscard]] TformReplyTags& TagDialog();
    [[nodiscard]] TformAnketaReplyReview& ReplyWindow();
    [[nodiscard]] TformAnketaReplyGeneral& ReplyGeneralDialog();
    [[nodiscard]] TformAnketaReplyTemplates& SelectionDialog();

private:
    void BuildTemplatePart(TfrmMain& window, ProfileSessionState& session);
    void BuildReplyPart(TfrmMain& window, OperatorModePages& operatorMode, const MailAgentPlatform& agents);

    ReplyWork work_;
    std::unique_ptr<FileChooserPort> files_;
    std::unique_ptr<MessageEditorModel> templateModel_;
    std::unique_ptr<MessageEditorModel> replyModel_;
    QPointer<TTemplateListPage> listPage_;            // owned by the list control
    QPointer<TformReplyGeneral> templateGeneral_;     // the dialogs: owned by the window
    QPointer<TformReplyTags> tags_;
    QPointer<TformReplyReview> templateWindow_;
    QPointer<TformAnketaReplyGeneral> replyGeneral_;
    QPointer<TformAnketaReplyTemplates> selection_;
    QPointer<TformAnketaReplyReview> replyWindow_;
    QPointer<TProgressForm> progress_;
    std::unique_ptr<TemplateEditorController> templateEditor_;
    std::unique_ptr<TemplateListController> templateList_;
    std::unique_ptr<ReplyEditorController> replyEditor_;
    std::unique_ptr<ReplyController> replying_;
    std::unique_ptr<SendRepliesController> sending_;
};

// Puts the reply pages, editors and commands into the window.
[[nodiscard]] std::unique_ptr<ReplyPages> InstallReplyPages(TfrmMain& window, ProfileSessionState& session,
                                                            OperatorModePages& operatorMode,
                                                            const MailAgentPlatform& agents);

} // namespace velmora
