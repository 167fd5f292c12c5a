#pragma once
// The working copies of one profile's lists, held from "Add"/"Edit" to "Complete"/"Cancel" of a
// profile editing session. Pages change only these members; completion writes them all at once.

#include "foundation/RecordKinds.h"
#include "foundation/SettingsList.h"
#include "foundation/StoreFile.h"

namespace velmora {

struct ProfileSessionState {
    SettingsList ProfileSettings; // generalset.vdb of the profile: DelOrder, KeepInput, KeepOutput

    LineList FormStructure;       // fstruct.vdb: RFormStructUnit lines
    int FieldIndex = -1;          // row the structure commands act on, -1 for none
    RFormStructUnit CurrentField; // decoded working record

    LineList IncomingList;        // pop3.vdb: agent entries, then POP3 servers
    int IncomingIndex = -1;
    RPOP3Host CurrentIncoming;

    LineList OutgoingList;        // smtp.vdb: agent entries, then SMTP servers
    int OutgoingIndex = -1;
    RSMTPHost CurrentOutgoing;

    LineList TemplateList;        // rtlist.vdb: RReplyUnit lines
    int TemplateIndex = -1;
    RReplyUnit CurrentTemplate;
};

} // namespace velmora
