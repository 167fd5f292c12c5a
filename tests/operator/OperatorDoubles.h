#pragma once
// Recording stand-ins for operator mode's list, form view, e-mail dialog and loading window, so
// the operator controllers run headless.

#include "shell/ShellTestDoubles.h"
#include "foundation/MessageBoxPort.h"
#include "submissions/operator/ChangeEmailDialogPort.h"
#include "submissions/operator/FormContentView.h"
#include "submissions/operator/LoadingWindowPort.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionListView.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace velmora::test {

class RecordingSubmissionList : public SubmissionListView {
public:
    // Makes every row at once, as a list that shows all of them would (unless rowsOnDemand).
    void ShowSubmissionRows(OperatorState& shownState) override
    {
        rows.clear();
        shownCount = shownState.SubmissionList.size();
        for (qsizetype i = 0; i < shownCount && !rowsOnDemand; ++i)
            rows.append(SubmissionRowAt(shownState, i));
        state = &shownState;
        selected = -1;
        ++fills;
    }
    void ChecksChanged() override { ++checkRedraws; }
    void SelectSubmissionRow(int row) override { selected = row; }
    // The user's clicks on the check boxes of the list shown: exactly these rows checked.
    void Check(const QSet<int>& on)
    {
        if (state)
            std::fill(state->Checked.begin(), state->Checked.end(), 0);
        for (int row : on)
            CheckRow(row);
    }
    // One more row checked.
    void CheckRow(int row)
    {
        if (!state)
            throw std::logic_error("a check box was clicked before the list was shown");
        state->Checked.at(static_cast<size_t>(row)) = 1;
    }
    // The checked rows of the list shown, ascending.
    [[nodiscard]] QList<int> CheckedSubmissionRows() const { return state ? state->CheckedRows() : QList<int>(); }
    void SetListEmail(const QString& email) override { this->email = email; }
    [[nodiscard]] QString ListEmail() const override { return email; }
    void FocusSubmissionList() override { ++focusCount; }

    QList<SubmissionRow> rows;
    qsizetype shownCount = 0;       // rows in the list shown
    bool rowsOnDemand = false;      // true: rows stays empty, as a list that shows a screenful
    OperatorState* state = nullptr; // whose check boxes the list shows
    int checkRedraws = 0;
    int selected = -1;
    QString email;
    int fills = 0;
    int focusCount = 0;
};

class RecordingFormView : public FormContentView {
public:
    void ShowFormContent(const QList<FormContentPiece>& shown) override
    {
        pieces = shown;
        ++renders;
    }
    void SetFormEmail(const QString& email) override { this->email = email; }
    [[nodiscard]] QString FormEmail() const override { return email; }
    void SetReplyMarkerVisible(bool visible) override { marker = visible; }

    // The pieces joined as the box shows them.
    [[nodiscard]] QString Text() const
    {
        QString text;
        for (const FormContentPiece& piece : pieces)
            text += piece.text;
        return text;
    }

    QList<FormContentPiece> pieces;
    QString email;
    bool marker = false;
    int renders = 0;
};

// Types the scripted texts in order and presses "OK" after each (nullopt: "Cancel"; nothing
// left: "Cancel"). A text the check refuses is shown in the message box (when one is set) and
// the dialog stays open with it for the next answer, as the real dialog does. Records the
// address it was shown with and every text it kept open with.
class ScriptedEmailDialog : public ChangeEmailDialogPort {
public:
    [[nodiscard]] std::optional<QString> AskNewEmail(const QString& current, const Check& check) override
    {
        shown.append(current);
        while (!answers.isEmpty()) {
            const std::optional<QString> typed = answers.takeFirst();
            if (!typed)
                return std::nullopt;
            const QString refusal = check ? check(*typed) : QString();
            if (refusal.isEmpty())
                return typed;
            keptOpenWith.append(*typed);
            if (messages)
                (void)messages->GetAnswer(QStringLiteral("mistake"), QStringLiteral("OPERATION RESTRICTED"), refusal);
        }
        return std::nullopt;
    }
    QList<std::optional<QString>> answers;
    QStringList shown;
    QStringList keptOpenWith;
    MessageBoxPort* messages = nullptr;
};

// Records its events; with a message box set, also how many messages had been shown by then.
class RecordingLoadingWindow : public LoadingWindowPort {
public:
    void ShowLoading() override { Note(QStringLiteral("show")); }
    void CloseLoading() override { Note(QStringLiteral("close")); }
    QStringList events;
    QList<qsizetype> messagesShownBefore;
    const ScriptedMessages* messages = nullptr;

private:
    void Note(const QString& event)
    {
        events.append(event);
        messagesShownBefore.append(messages ? messages->calls.size() : -1);
    }
};

} // namespace velmora::test
