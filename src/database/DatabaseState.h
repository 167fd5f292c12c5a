#pragma once
// The state of database mode, held from "Profile database" until "Back to beginning".
// dbmain.vdb is never kept between commands: DatabaseList is read by each command that needs it
// and emptied again before the command returns. What stays is the result of the last search.

#include "database/RecordLines.h"
#include "foundation/RecordKinds.h"
#include "foundation/StoreFile.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// A number no list of found records had before in this process.
inline std::uint64_t NewResultGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

struct DatabaseState {
    RProfileUnit CurrentProfile;
    QString ProfileFolder;
    QString DatabasePath;          // dbmain.vdb of the profile
    QString KeptSubmissionsPath;   // submperm.vdb of the profile
    LineList FormStructure;        // fstruct.vdb, when it exists
    std::optional<RSMTPHost> OutgoingRoute; // the default outgoing route, when there is one
    RecordLines DatabaseList;      // dbmain.vdb during one command
    RecordLines ResultList;        // the lines found by the last search, in the order shown
    std::vector<char> Checked;     // one check box per line of ResultList
    // Changes with every new ResultList (a search, a removal, a new opening): a mail run that
    // started from one list tells by it whether that list is still the one shown.
    std::uint64_t ResultGeneration = NewResultGeneration();
    RDatabaseUnit CurrentRecord;
    RMailUnitIn ShownSubmission;
    RMailUnitOut PreparedMessage;  // all fields empty: nothing prepared

    void ResultsChanged() { ResultGeneration = NewResultGeneration(); }

    // True when the check box of the line at index is set.
    [[nodiscard]] bool IsChecked(qsizetype index) const
    {
        return index >= 0 && static_cast<size_t>(index) < Checked.size() && Checked[static_cast<size_t>(index)];
    }
};

} // namespace velmora
