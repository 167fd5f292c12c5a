/*
 * Runs the three record commands of database mode on the DatabaseState it shares with
 * DatabaseModeController. Deleting reloads dbmain.vdb only after the user confirms. LinesToDelete
 * then flags the lines that the checked rows stand for, the remaining lines are written through
 * one StoreCommit, and only after that are the rows dropped from ResultList. Each change to
 * ResultList resets Checked to the new length and has the mode controller rebuild the list.
 */
#include "database/DatabaseRecordsController.h"

#include "database/DatabaseModeController.h"
#include "database/DatabasePorts.h"
#include "database/DatabaseTexts.h"
#include "database/RecordContent.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreCommit.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace velmora {

namespace T = DatabaseTexts;

namespace {

// Wraps the same bytes without copying them, so the view is valid only while the RecordLines that
// own them stay alive and unchanged. That holds for every index built in LinesToDelete.
std::string_view View(QByteArrayView bytes)
{
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

// For each key, the database lines that carry it, in file order; taken from the back.
using LineIndex = std::unordered_map<std::string_view, std::vector<qsizetype>>;

// Flags the last line not yet flagged of the key; false when there is none.
bool FlagLast(LineIndex& index, std::string_view key, std::vector<char>& flags)
{
    const auto found = index.find(key);
    if (found == index.end())
        return false;
    auto& lines = found->second;
    // In the Id pass, lines already taken by the whole-line pass are skipped here, so one database
    // line is never flagged twice.
    while (!lines.empty() && flags[static_cast<size_t>(lines.back())])
        lines.pop_back();
    if (lines.empty())
        return false;
    flags[static_cast<size_t>(lines.back())] = 1;
    lines.pop_back();
    return true;
}

} // namespace

// Each handler captures this, so the destructor puts empty handlers back before the controller is
// gone.
DatabaseRecordsController::DatabaseRecordsController(DatabaseModeController& mode, CommandRegistry& commands, Ports ports)
    : mode_(mode), state_(mode.State()), commands_(commands), ports_(ports)
{
    commands_.SetHandler(QStringLiteral("actDBmain03"), [this] { RemoveFromList(); });
    commands_.SetHandler(QStringLiteral("actDBmain04"), [this] { DeleteFromDatabase(); });
    commands_.SetHandler(QStringLiteral("actDBmain05"), [this] { ShowSelectedRecord(); });
}

DatabaseRecordsController::~DatabaseRecordsController()
{
    for (const char* name : {"actDBmain03", "actDBmain04", "actDBmain05"})
        commands_.SetHandler(QString::fromLatin1(name), {});
}

// The answer is ignored, because these messages only inform the user.
void DatabaseRecordsController::Tell(QLatin1String kind, QLatin1String caption, const QString& text)
{
    (void)ports_.messages.GetAnswer(kind, caption, text);
}

bool DatabaseRecordsController::HasChecked() const
{
    return std::any_of(state_.Checked.begin(), state_.Checked.end(), [](char c) { return c != 0; });
}

void DatabaseRecordsController::RemoveCheckedFromResults()
{
    state_.ResultList.RemoveFlagged(state_.Checked);
    // Checked holds one flag per ResultList row, and every row that is left starts unchecked.
    state_.Checked.assign(static_cast<size_t>(state_.ResultList.size()), 0);
    state_.ResultsChanged();
    mode_.RebuildList();
}

void DatabaseRecordsController::RemoveFromList()
{
    if (state_.ResultList.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::ListEmpty);
        return;
    }
    // The user is asked before HasChecked is consulted. Cancel leaves both the list and the checks
    // untouched.
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::RemoveQuestion) == T::Cancel)
        return;
    if (!HasChecked()) {
        Tell(T::Mistake, T::Restricted, T::NothingToRemove);
        return;
    }
    RemoveCheckedFromResults();
    Tell(T::Info, T::Completed, T::Removed);
}

std::vector<char> DatabaseRecordsController::LinesToDelete(const DatabaseState& state)
{
    const RecordLines& db = state.DatabaseList;
    const RecordLines& results = state.ResultList;
    LineIndex whole;
    // One empty entry is added per distinct checked line, so checked rows that are equal share a
    // single key.
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (state.IsChecked(i))
            whole.try_emplace(View(results.Line(i)));
    }
    for (qsizetype j = 0; j < db.size(); ++j) {
        if (const auto found = whole.find(View(db.Line(j))); found != whole.end())
            found->second.push_back(j);
    }
    std::vector<char> flags(static_cast<size_t>(db.size()), 0);
    std::vector<std::string_view> byId; // Ids of checked records without an equal line
    for (qsizetype i = 0; i < results.size(); ++i) {
        // A checked row whose equal lines are all taken falls back to its Id. A malformed row, or
        // one with an empty Id, takes nothing.
        if (state.IsChecked(i) && !FlagLast(whole, View(results.Line(i)), flags)) {
            const RecordPieces pieces = results.Pieces(i);
            if (pieces.wellFormed && !pieces.id.isEmpty())
                byId.push_back(View(pieces.id));
        }
    }
    // Every checked row found an equal line, so the database lines are not split a second time.
    if (byId.empty())
        return flags;
    LineIndex ids;
    for (const std::string_view id : byId)
        ids.try_emplace(id);
    for (qsizetype j = 0; j < db.size(); ++j) {
        const RecordPieces pieces = db.Pieces(j);
        if (const auto found = ids.find(View(pieces.id)); pieces.wellFormed && found != ids.end())
            found->second.push_back(j);
    }
    // Each Id takes the last of its lines that is not yet flagged. An Id with no such line takes
    // nothing.
    for (const std::string_view id : byId)
        (void)FlagLast(ids, id, flags);
    return flags;
}

void DatabaseRecordsController::DeleteFromDatabase()
{
    if (state_.ResultList.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::ListEmpty);
        return;
    }
    if (!HasChecked()) {
        Tell(T::Mistake, T::Restricted, T::NothingToDelete);
        return;
    }
    // This counts the lines of the file itself, so an empty dbmain.vdb is refused before the user
    // is asked.
    if (RecordLines::CountLines(state_.DatabasePath) == 0) {
        Tell(T::Mistake, T::Restricted, T::NoRecords);
        return;
    }
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::DeleteQuestion) == T::Cancel)
        return;
    // Read after the question, so the file is not held while the user decides; a file that went
    // away meanwhile is never replaced by an empty one.
    state_.DatabaseList = RecordLines::Load(state_.DatabasePath);
    // This also covers a file that was emptied or removed between the count and the load.
    if (state_.DatabaseList.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::NoRecords);
        return;
    }
    // If this throws, RemoveCheckedFromResults is skipped, so the list and the checks keep their
    // state.
    WriteWithoutChecked();
    // The file has changed: only now does the list follow it.
    RemoveCheckedFromResults();
    Tell(T::Info, T::Completed, T::Deleted);
}

void DatabaseRecordsController::WriteWithoutChecked()
{
    // Clears DatabaseList on every way out of this method, including an exception from
    // LinesToDelete, Replace or Commit.
    struct Emptied {
        RecordLines& lines;
        ~Emptied() { lines.Clear(); }
    } emptied{state_.DatabaseList};
    // LinesToDelete runs before RemoveFlagged changes anything, so its flags line up with the
    // unchanged lines.
    state_.DatabaseList.RemoveFlagged(LinesToDelete(state_));
    StoreCommit commit(state_.ProfileFolder);
    commit.Replace(state_.DatabasePath, state_.DatabaseList.Joined());
    commit.Commit();
}

void DatabaseRecordsController::ShowSelectedRecord()
{
    const int row = ports_.list.SelectedRow();
    // Covers both no selection (-1) and a row past the end of the list.
    if (row < 0 || row >= state_.ResultList.size()) {
        Tell(T::Mistake, T::Restricted, T::NoRecordChosen);
        return;
    }
    const RecordPieces pieces = state_.ResultList.Pieces(row);
    const QString id = pieces.wellFormed ? RecordLines::BytesToText(pieces.id) : QString();
    // Where to start looking in submperm.vdb: the record's place in dbmain.vdb, read from the list
    // when it still holds the whole file, else found in the file.
    const std::optional<double> share = state_.ResultList.ShareOfFile(row);
    const double place = share ? *share : RecordContent::PlaceInArchive(state_.DatabasePath, id);
    const std::optional<QString> kept = RecordContent::FindKeptSubmission(state_.KeptSubmissionsPath, id, place);
    // No kept submission was found, so the window shows only the row's own pieces.
    if (!kept) {
        ports_.content.ShowRecordContent(RecordContent::RecordOnly(pieces));
        return;
    }
    // Without a form structure the submission cannot be laid out, so only the message is shown.
    if (state_.FormStructure.isEmpty()) {
        Tell(T::Mistake, T::Restricted, T::NoFormStructure);
        return;
    }
    state_.ShownSubmission = DecodeRecord<RMailUnitIn>(*kept);
    ports_.content.ShowRecordContent(RecordContent::FullForm(state_.FormStructure, state_.ShownSubmission, id));
}

} // namespace velmora
