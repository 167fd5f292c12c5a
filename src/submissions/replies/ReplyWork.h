#pragma once
// The two working values of the reply commands besides OperatorState's CurrentSubmission and
// CurrentReply.

namespace velmora {

struct ReplyWork {
    int CurrentReplyIndex = -1;   // index in ReplyList of the reply being edited, -1 for a new one
    int ChosenTemplateIndex = -1; // index in TemplateList of the template in use, -1 for none
    bool ForAllForms = false;     // the editor prepares the reply to every form
};

} // namespace velmora
