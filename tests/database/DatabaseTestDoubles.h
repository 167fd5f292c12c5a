#pragma once
// Scripted and recording stand-ins for the windows of database mode, so its controllers run
// headless.

#include "shell/ShellTestDoubles.h"

#include "database/DatabasePorts.h"
#include "database/DatabaseState.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::test {

// Scripted answers that can also act while a question is open.
class DatabaseMessages : public ScriptedMessages {
public:
    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text) override
    {
        if (kind == QLatin1String("question") && onQuestion)
            onQuestion();
        return ScriptedMessages::GetAnswer(kind, caption, text);
    }
    std::function<void()> onQuestion;
};

// Answers each run with the next scripted outcome (nothing left: "cancel"); records what it got.
class ScriptedSearchDialog : public SearchDialogPort {
public:
    [[nodiscard]] std::optional<SearchCriteria> RunSearchDialog(const SearchCriteria& initial,
                                                                qsizetype recordCount) override
    {
        shown.append(initial);
        counts.append(recordCount);
        if (onShow)
            onShow();
        return outcomes.isEmpty() ? std::nullopt : outcomes.takeFirst();
    }
    std::function<void()> onShow; // runs while the dialog is open
    QList<std::optional<SearchCriteria>> outcomes;
    QList<SearchCriteria> shown;
    QList<qsizetype> counts;
};

// Keeps what the list would show: one row per result line (e-mail and name), and the checks.
class RecordingResultList : public DatabaseListView {
public:
    void ShowResults(DatabaseState& shown) override
    {
        state = &shown;
        ++rebuilds;
    }
    void ChecksChanged() override { ++checkUpdates; }
    [[nodiscard]] int SelectedRow() const override { return selected; }

    // The e-mails / record IDs of the rows shown (a malformed line shows empty ones).
    [[nodiscard]] QStringList Emails() const { return Column(&RecordPieces::email); }
    [[nodiscard]] QStringList Ids() const { return Column(&RecordPieces::id); }
    [[nodiscard]] QStringList Column(QByteArrayView RecordPieces::*piece) const
    {
        QStringList values;
        for (qsizetype i = 0; state && i < state->ResultList.size(); ++i)
            values.append(RecordLines::BytesToText(state->ResultList.Pieces(i).*piece));
        return values;
    }
    void Check(std::initializer_list<int> rows)
    {
        for (const int row : rows)
            state->Checked.at(static_cast<size_t>(row)) = 1;
    }

    DatabaseState* state = nullptr;
    int rebuilds = 0;
    int checkUpdates = 0;
    int selected = -1;
};

class RecordingContent : public RecordContentPort {
public:
    void ShowRecordContent(const QList<RecordContentPiece>& pieces) override { shown.append(pieces); }
    QList<QList<RecordContentPiece>> shown;
};

// Answers with a scripted path (empty: cancelled); records the dialog's settings.
class ScriptedSaveFile : public SaveFilePort {
public:
    [[nodiscard]] QString ChooseSaveFile(const QString& folder, const QString& presetName, const QString& filter) override
    {
        asked.append(QStringList{folder, presetName, filter});
        return answer;
    }
    QString answer;
    QList<QStringList> asked;
};

} // namespace velmora::test
