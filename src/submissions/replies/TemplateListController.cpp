/*
 * Runs the reply template list page on the session's TemplateList, a list of encoded RReplyUnit
 * lines, and TemplateIndex, the selected row or -1. The constructor binds the page command and the
 * four template commands. Each command changes the list or the index and then calls ShowPage,
 * which refills the view from the decoded lines, falls back to the last default row when the index
 * is out of range, and enables the row commands only when a row is selected. Adding and editing
 * run the general dialog and the editor controller, which both work on CurrentTemplate.
 */
#include "submissions/replies/TemplateListController.h"

#include "profiles/ProfileSessionState.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "foundation/TextUtils.h"
#include "submissions/replies/ReplyTexts.h"
#include "composer/TemplateDialogPorts.h"
#include "submissions/replies/TemplateEditorController.h"
#include "submissions/replies/TemplateListView.h"

namespace velmora {

namespace T = ReplyTexts;

namespace {

constexpr int TemplateFieldCount = 10;
constexpr int DefaultField = 9;

QList<TemplateRow> Rows(const LineList& templates)
{
    QList<TemplateRow> rows;
    rows.reserve(templates.size());
    int lastDefault = -1;
    for (const QString& line : templates) {
        const RReplyUnit t = DecodeRecord<RReplyUnit>(line);
        if (t.Default == QLatin1String("yes"))
            lastDefault = static_cast<int>(rows.size());
        rows.append({t.Name, t.Format == QLatin1String("html"), false});
    }
    if (lastDefault >= 0)
        rows[lastDefault].isDefault = true;
    return rows;
}

// Scans from the end, so it finds the same row that Rows marked, or returns -1 when no row is
// marked.
int LastDefault(const QList<TemplateRow>& rows)
{
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (rows.at(i).isDefault)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TemplateListController::TemplateListController(ProfileSessionState& session, CommandRegistry& commands,
                                               TemplateEditorController& editor, Ports ports)
    : session_(session), commands_(commands), editor_(editor), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actProfileSet04"), [this] { ShowPage(); });
    commands_.SetHandler(QStringLiteral("actProReplySetMain01"), [this] { AddTemplate(); });
    commands_.SetHandler(QStringLiteral("actProReplySetMain02"), [this] { EditTemplate(); });
    commands_.SetHandler(QStringLiteral("actProReplySetMain03"), [this] { DeleteTemplate(); });
    commands_.SetHandler(QStringLiteral("actProReplySetMain04"), [this] { SetAsDefault(); });
}

const QStringList& TemplateListController::RowCommands()
{
    static const QStringList names{QStringLiteral("actProReplySetMain02"), QStringLiteral("actProReplySetMain03"),
                                   QStringLiteral("actProReplySetMain04")};
    return names;
}

LineList TemplateListController::WithDefault(const LineList& templates, int index)
{
    LineList lines = templates;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        QStringList pieces = line.split(FieldTerminator);
        // A line that decodes ends with a terminator after at least ten fields.
        if (!line.endsWith(FieldTerminator) || pieces.size() < TemplateFieldCount + 1)
            continue;
        // Index 9 is the tenth field. The split leaves an empty last piece after the final
        // terminator, so the join puts that terminator back.
        pieces[DefaultField] = i == index ? QStringLiteral("yes") : QStringLiteral("no");
        lines[i] = pieces.join(FieldTerminator);
    }
    return lines;
}

bool TemplateListController::HasTemplateIndex() const
{
    return session_.TemplateIndex >= 0 && session_.TemplateIndex < session_.TemplateList.size();
}

void TemplateListController::SetRowLinks(bool enabled)
{
    if (enabled)
        commands_.EnableLinks(RowCommands());
    else
        commands_.DisableLinks(RowCommands());
}

void TemplateListController::ShowPage()
{
    ports_.shell.EnterReplyTemplates();
    const QList<TemplateRow> rows = Rows(session_.TemplateList);
    ports_.view.ShowTemplates(rows);
    // An index that still fits the list is kept. Otherwise the last default row is selected, or -1
    // when no template is the default.
    if (!HasTemplateIndex())
        session_.TemplateIndex = LastDefault(rows);
    ports_.view.SelectTemplateRow(session_.TemplateIndex);
    SetRowLinks(session_.TemplateIndex != -1);
    ports_.view.FocusTemplateList();
}

void TemplateListController::OnListClicked(int selectedRow)
{
    session_.TemplateIndex = selectedRow;
    SetRowLinks(selectedRow >= 0);
}

void TemplateListController::OnListDoubleClicked()
{
    // Goes through the registry, so a double click takes the same path as the edit link.
    if (session_.TemplateIndex != -1)
        commands_.Run(QStringLiteral("actProReplySetMain02"));
}

bool TemplateListController::RunEditor(const QString& text)
{
    editor_.Prepare(text);
    // On cancel, nothing is stored and TemplateList stays as it was, even though CurrentTemplate
    // may already hold values from the general dialog.
    if (!ports_.editor.RunTemplateEditor())
        return false;
    editor_.TakeResult();
    return true;
}

void TemplateListController::StoreCurrent(int index)
{
    session_.TemplateList[index] = EncodeRecord(session_.CurrentTemplate);
    session_.TemplateIndex = index;
    // A default template goes through SetAsDefault so that every other line becomes "no". Both
    // branches end in ShowPage.
    if (session_.CurrentTemplate.Default == QLatin1String("yes"))
        SetAsDefault();
    else
        ShowPage();
}

void TemplateListController::AddTemplate()
{
    RReplyUnit fresh = ClearRecord<RReplyUnit>();
    fresh.Id = NewRecordId();
    session_.CurrentTemplate = fresh;
    // The general dialog opens with empty values. If it is cancelled, nothing is added, though
    // CurrentTemplate has already been reset to the fresh record.
    const auto values = ports_.general.RunTemplateGeneral({});
    if (!values)
        return;
    TemplateEditorController::ApplyGeneralValues(session_.CurrentTemplate, *values);
    QString text;
    if (values->html) {
        session_.CurrentTemplate.Format = QStringLiteral("html");
        session_.CurrentTemplate.HtmlPage = values->htmlSource.trimmed();
    } else {
        session_.CurrentTemplate.Format = QStringLiteral("text");
        if (!values->textSource.trimmed().isEmpty())
            text = ReadWholeFile(values->textSource.trimmed());
    }
    if (!RunEditor(text))
        return;
    // Appends an empty placeholder line that StoreCurrent then fills, which makes the new template
    // the last row and the selected one.
    session_.TemplateList.append(QString());
    StoreCurrent(static_cast<int>(session_.TemplateList.size()) - 1);
}

void TemplateListController::EditTemplate()
{
    if (!HasTemplateIndex()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::EditNoTemplate);
        return;
    }
    const int index = session_.TemplateIndex;
    session_.CurrentTemplate = DecodeRecord<RReplyUnit>(session_.TemplateList.at(index));
    const bool html = session_.CurrentTemplate.Format == QLatin1String("html");
    // An HTML template opens the editor with an empty text box; a text template opens with its
    // stored Text.
    if (!RunEditor(html ? QString() : session_.CurrentTemplate.Text))
        return;
    StoreCurrent(index);
}

void TemplateListController::DeleteTemplate()
{
    if (!HasTemplateIndex()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::DeleteNoTemplate);
        return;
    }
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::DeleteTemplateQuestion) == T::Cancel)
        return;
    session_.TemplateList.removeAt(session_.TemplateIndex);
    // After a deletion, no row is selected, so ShowPage picks the last default row.
    session_.TemplateIndex = -1;
    ShowPage();
}

void TemplateListController::SetAsDefault()
{
    if (!HasTemplateIndex()) {
        (void)ports_.messages.GetAnswer(T::Mistake, T::Restricted, T::DefaultNoTemplate);
        return;
    }
    // Rewrites the whole list. The selected line becomes "yes" and every other line that decodes
    // becomes "no".
    session_.TemplateList = WithDefault(session_.TemplateList, session_.TemplateIndex);
    ShowPage();
}

} // namespace velmora
