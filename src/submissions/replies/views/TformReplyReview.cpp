/*
 * Builds the template editor window from the shared message editor window, using the template
 * editor controller's model. Unlike the reply editor, the source commands go straight to the
 * model, and it adds tag commands. The tag commands go to the controller along with general
 * settings, while attachments go to the model. No OK check is set here, only the controller's
 * summary.
 */
#include "submissions/replies/views/TformReplyReview.h"

#include "composer/MessageEditorModel.h"
#include "submissions/replies/TemplateEditorController.h"

namespace velmora {

TformReplyReview::TformReplyReview(QWidget* mainWindow, TformHintArea& hintArea, TemplateEditorController& editor)
    : TMessageEditorWindow(mainWindow, hintArea, editor.Model(), QStringLiteral("TformReplyReview"),
                           QStringLiteral("REPLY TEMPLATE EDITOR"))
{
    using G = EditorCommandGroup;
    MessageEditorModel& model = editor.Model();
    const QString general = QStringLiteral("Change general settings");
    // The lambdas hold editor and model by reference, so the controller and its model must outlive
    // the window.
    SetCommands({
        {G::Control, QStringLiteral("Control"), general, general, [&editor] { editor.ChangeGeneralSettings(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Use text file"), QStringLiteral("Use text file"),
         [&model] { model.UseTextFile(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Start from scratch"), QStringLiteral("Text from scratch"),
         [&model] { model.StartFromScratch(); }},
        {G::Source, QStringLiteral("Source"), QStringLiteral("Use HTML file"), QStringLiteral("Use HTML file"),
         [&model] { model.UseHtmlFile(); }},
        {G::Tags, QStringLiteral("Tags"), QStringLiteral("Add tag"), QStringLiteral("Add tag"), [&editor] { editor.AddTag(); }},
        {G::Tags, QStringLiteral("Tags"), QStringLiteral("Remove tag"), QStringLiteral("Remove tag"),
         [&editor] { editor.RemoveTag(); }},
        {G::Attachment, QStringLiteral("Attachment"), QStringLiteral("Add attachment"), QStringLiteral("Add attachment"),
         [&model] { model.AddAttachment(); }},
        {G::Attachment, QStringLiteral("Attachment"), QStringLiteral("Remove attachment"),
         QStringLiteral("Remove attachment"), [&model] { model.RemoveAttachment(); }},
    });
    SetSummary([&editor] { return editor.Summary(); });
}

} // namespace velmora
