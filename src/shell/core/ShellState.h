#pragma once
// The state every command of the main window shares, held for the whole run.

#include "foundation/RecordKinds.h"
#include "foundation/SettingsList.h"
#include "foundation/StoreFile.h"

#include <QString>

namespace velmora {

struct ShellState {
    SettingsList AppSettings;      // generalset.vdb of the program folder
    LineList ProfileList;          // profilelist.vdb: one RProfileUnit line per profile
    QString PrimaryProfileId;      // ProDefault as last read
    int CurrentProfileIndex = -1;  // position in ProfileList, -1 when none
    RProfileUnit CurrentProfile;   // the profile being worked on
    QString CurrentMode;           // "profile-addnew", "subm-list", ... (empty before any)
};

} // namespace velmora
