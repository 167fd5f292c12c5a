#pragma once
// The state of operator mode, held from "Profile operator" until "Back to beginning". Every
// operator command reads and writes it; the lists hold record lines exactly as stored and a
// command decodes a line when it needs the record. The waiting forms stay the file's bytes
// (OperatorLines): up to 100,000 of them, each decoded only when shown or acted on.

#include "foundation/RecordKinds.h"
#include "foundation/SettingsList.h"
#include "foundation/StoreFile.h"
#include "submissions/operator/OperatorLines.h"

#include <QList>
#include <QString>

#include <vector>

namespace velmora {

struct OperatorState {
    bool IsOpen = false;                // true between a successful opening and "Back to beginning"
    RProfileUnit CurrentProfile;        // the chosen profile
    QString ProfileFolder;              // its folder (created at opening when missing)
    SettingsList ProfileSettings;       // generalset.vdb of the profile ("DelOrder", "KeepInput", ...)
    LineList FormStructure;             // fstruct.vdb (RFormStructUnit)
    RPOP3Host IncomingRoute;            // the default incoming source (server or mail agent)
    RSMTPHost OutgoingRoute;            // the default outgoing route (server or mail agent)
    LineList TemplateList;              // rtlist.vdb (RReplyUnit)
    int DefaultTemplateIndex = -1;      // last template whose Default is "yes", or -1
    OperatorLines SubmissionList;       // submtemp.vdb (RMailUnitIn), in file order
    std::vector<char> Checked;          // one check box per line of SubmissionList, as the list shows
    LineList KeptSubmissionList;        // lines bound for submperm.vdb
    LineList ReplyList;                 // repltemp.vdb (RMailUnitOut)
    LineList KeptReplyList;             // lines bound for replperm.vdb
    LineList DatabaseList;              // dbmain.vdb, only while a command needs it
    int CurrentFormIndex = -1;          // index in SubmissionList of the current form, or -1
    RMailUnitIn CurrentSubmission;      // working copy of one submission
    RMailUnitOut CurrentReply;          // working copy of one reply

    // Full paths of the profile's five submission and reply files.
    QString SubmTempPath;
    QString SubmPermPath;
    QString ReplTempPath;
    QString ReplPermPath;
    QString DbMainPath;

    // True when the check box of the line at index is set.
    [[nodiscard]] bool IsChecked(qsizetype index) const
    {
        return index >= 0 && static_cast<size_t>(index) < Checked.size() && Checked[static_cast<size_t>(index)];
    }
    // Indices of the checked lines, ascending.
    [[nodiscard]] QList<int> CheckedRows() const
    {
        QList<int> rows;
        for (size_t i = 0; i < Checked.size(); ++i) {
            if (Checked[i])
                rows.append(static_cast<int>(i));
        }
        return rows;
    }

    // True when CurrentFormIndex points at a line of SubmissionList.
    [[nodiscard]] bool HasCurrentForm() const
    {
        return CurrentFormIndex >= 0 && CurrentFormIndex < SubmissionList.size();
    }
};

} // namespace velmora
