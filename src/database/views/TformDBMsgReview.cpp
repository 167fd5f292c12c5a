/*
 * Builds the database message editor window on the shared message editor window, over the model of
 * the given DatabaseMessageEditor, and registers its eight commands in four groups. "Change
 * general settings" and the two tag commands call the editor. The three source commands and the
 * two attachment commands call the model directly. The OK check and the summary are also handed to
 * the editor. Every lambda holds the editor or its model by reference, so the editor must outlive
 * this window.
 */
#include "database/views/TformDBMsgReview.h"

#include "database/DatabaseMessageEditor.h"
#include "composer/MessageEditorModel.h"

namespace velmora {

TformDBMsgReview::TformDBMsgReview(QWidget* mainWindow, TformHintArea& hintArea, DatabaseMessageEditor& editor)
    : TMessageEditorWindow(mainWindow, hintArea, editor.Model(), QStringLiteral("TformDBMsgReview"),
                           QStringLiteral("MESSAGE EDITOR"))
{
    using G = EditorCommandGroup;
    // The model is taken once, so the lambdas below can hold a reference to it.
    MessageEditorModel& model = editor.Model();
    const QString general = QStringLiteral("Change general settings");
    const QString control = QStringLiteral("Control");
    const QString source = QStringLiteral("Source");
    const QString tags = QStringLiteral("Tags");
    const QString attachment = QStringLiteral("Attachment");
    // Each entry gives the group, the group's caption and two texts, followed by the action. The
    // two texts are the same except for "Start from scratch", whose second text is "Text from
    // scratch".
    SetCommands({
        {G::Control, control, general, general, [&editor] { editor.ChangeGeneralSettings(); }},
        {G::Source, source, QStringLiteral("Use text file"), QStringLiteral("Use text file"), [&model] { model.UseTextFile(); }},
        {G::Source, source, QStringLiteral("Start from scratch"), QStringLiteral("Text from scratch"),
         [&model] { model.StartFromScratch(); }},
        {G::Source, source, QStringLiteral("Use HTML file"), QStringLiteral("Use HTML file"), [&model] { model.UseHtmlFile(); }},
        {G::Tags, tags, QStringLiteral("Add tag"), QStringLiteral("Add tag"), [&editor] { editor.AddTag(); }},
        {G::Tags, tags, QStringLiteral("Remove tag"), QStringLiteral("Remove tag"), [&editor] { editor.RemoveTag(); }},
        {G::Attachment, attachment, QStringLiteral("Add attachment"), QStringLiteral("Add attachment"),
         [&model] { model.AddAttachment(); }},
        {G::Attachment, attachment, QStringLiteral("Remove attachment"), QStringLiteral("Remove attachment"),
         [&model] { model.RemoveAttachment(); }},
    });
    // The OK decision and the summary text stay in DatabaseMessageEditor; the window only calls
    // Accept and Summary when it needs them.
    SetOkCheck([&editor] { return editor.Accept(); });
    SetSummary([&editor] { return editor.Summary(); });
}

// Runs the window around the editor that was bound at construction.
bool TformDBMsgReview::RunDbMessageEditor(DatabaseMessageEditor&)
{
    return RunEditor();
}

} // namespace velmora
