#pragma once
// The narrow interfaces through which database mode reaches its windows: the search dialog, the
// list of found records, the record window and the file-save dialog. The main window's views
// implement them; tests answer with scripted ones.

#include "database/SearchCriteria.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

struct DatabaseState;

class SearchDialogPort {
public:
    virtual ~SearchDialogPort() = default;
    // Shows the dialog reset to initial, with the position boxes going up to recordCount; the
    // criteria on "ok", nothing on "cancel". The dialog refuses what SearchDialogRules refuses.
    [[nodiscard]] virtual std::optional<SearchCriteria> RunSearchDialog(const SearchCriteria& initial,
                                                                        qsizetype recordCount) = 0;
};

class DatabaseListView {
public:
    virtual ~DatabaseListView() = default;
    // Rebuilds the list from state.ResultList; the check boxes read and write state.Checked.
    virtual void ShowResults(DatabaseState& state) = 0;
    // The check boxes changed in state.Checked.
    virtual void ChecksChanged() = 0;
    // The selected row, -1 when none.
    [[nodiscard]] virtual int SelectedRow() const = 0;
};

// How a piece of the record window is written.
enum class RecordPieceStyle {
    Field, // a structure field, "E-mail", "Name", "Date": dark bold label, blue value
    Other, // other sections, "Record ID", "date": grey
};

struct RecordContentPiece {
    QString label;
    QString value;
    RecordPieceStyle style = RecordPieceStyle::Field;
    bool operator==(const RecordContentPiece&) const = default;
};

class RecordContentPort {
public:
    virtual ~RecordContentPort() = default;
    // Shows TformDBcontent ("RECORD CONTENT") with the pieces, each written as plain text.
    virtual void ShowRecordContent(const QList<RecordContentPiece>& pieces) = 0;
};

class SaveFilePort {
public:
    virtual ~SaveFilePort() = default;
    // The file-save dialog opened in folder with presetName and filter ("Text|*.txt|All|*.*");
    // the chosen path as the user wrote it, empty when cancelled. The dialog itself asks before
    // an existing file is replaced.
    [[nodiscard]] virtual QString ChooseSaveFile(const QString& folder, const QString& presetName,
                                                 const QString& filter) = 0;
};

} // namespace velmora
