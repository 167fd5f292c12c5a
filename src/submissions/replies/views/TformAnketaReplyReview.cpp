/*
 * Builds the reply editor window from the shared message editor window, using the reply editor
 * controller's model. The general-settings and source commands go to the controller, and the
 * attachment commands go straight to the model; there are no tag commands. OK is allowed only when
 * the controller's CheckOk returns empty text, and the summary also comes from the controller.
 */
#include "submissions/replies/views/TformAnketaReplyReview.h"

#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyEditorController.h"

namespace velmora {

TformAnketaReplyReview::TformAnketaReplyReview(QWidget* mainWindow, TformHintArea& hintArea,
                                               ReplyEditorController& editor)
    : TMessageEditorWindow(mainWindow, hintArea, editor.Model(), QStringLiteral("TformAnketaReplyReview"),
                           QStringLiteral("REPLY EDITOR"))
{
    using G = EditorCommandGroup;
    MessageEditorModel& model = editor.Model();
    const QString general = QStringLiteral("Change general settings");
    // Each lambda holds editor or model by reference, so both must outlive this window.
    SetCommands({
        {G::Control, QStringLiteral("Control"), general, general, [&editor] { editor.ChangeGeneralSettings(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Choose template"), QStringLiteral("Choose template"),
         [&editor] { editor.ChooseTemplate(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Use text file"), QStringLiteral("Use text file"),
         [&editor] { editor.UseTextFile(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Start from scratch"), QStringLiteral("Text from scratch"),
         [&editor] { editor.StartFromScratch(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Use HTML file"), QStringLiteral("Use HTML file"),
         [&editor] { editor.UseHtmlFile(); }},
        {G::Attachment, QStringLiteral("Attachment"), QStringLiteral("Add attachment"), QStringLiteral("Add attachment"),
         [&model] { model.AddAttachment(); }},
        {G::Attachment, QStringLiteral("Attachment"), QStringLiteral("Remove attachment"),
         QStringLiteral("Remove attachment"), [&model] { model.RemoveAttachment(); }},
    });
    SetOkCheck([&editor] { return editor.CheckOk().isEmpty(); });
    SetSummary([&editor] { return editor.Summary(); });
}

} // namespace velmora
