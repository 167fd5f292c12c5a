/*
 * Gathers the fixed texts that the reply commands show in message boxes, grouped by screen. It
 * also re-exports the message kinds and the two texts shared with the other message editors. Each
 * text is a constexpr QLatin1String, so it can hold Latin-1 characters only.
 */
#pragma once
// The message box texts, kinds and captions of the reply templates, the editors, replying and
// sending replies.

#include "composer/ComposerTexts.h"
#include "foundation/MessageKinds.h"

#include <QLatin1String>

namespace velmora::ReplyTexts {

using namespace MessageKinds;
// The texts the message editors share.
using ComposerTexts::NoTagChosen;
using ComposerTexts::ScratchQuestion;

inline constexpr QLatin1String TemplateCaption{"TEMPLATE"};

// Template list.
inline constexpr QLatin1String EditNoTemplate{"You have not chosen a template to edit."};
inline constexpr QLatin1String DeleteNoTemplate{"You have not chosen a template to delete."};
inline constexpr QLatin1String DefaultNoTemplate{"You have not chosen a template to set as default."};
inline constexpr QLatin1String DeleteTemplateQuestion{"Are you sure you want to delete the selected template?"};

// Template general settings.
inline constexpr QLatin1String NoTitle{"You have not entered the template title."};
inline constexpr QLatin1String NoSenderEmail{"You have not entered the e-mail of the sender."};
inline constexpr QLatin1String NoHtmlPage{"You have not selected an existing HTML page."};

// Editors.
inline constexpr QLatin1String RemoveAttachmentQuestion{"Are you sure you want to remove the attachment?"};
// Differs from RemoveAttachmentQuestion only in "this" instead of "the".
inline constexpr QLatin1String RemoveReplyAttachmentQuestion{"Are you sure you want to remove this attachment?"};

// Replying.
inline constexpr QLatin1String NoFormChosen{"You have not chosen a submission form from the list."};
inline constexpr QLatin1String FormWithoutReply{"The submission form you have chosen does not have a reply."};
inline constexpr QLatin1String NothingToReplyTo{"There are no submissions in the list to reply to."};
// Ends with a space: it is a prefix, with the template's name to follow.
inline constexpr QLatin1String TemplateUsed{"Template used for creating the replies is "};
inline constexpr QLatin1String AllPrepared{
    "All replies have been prepared and are ready to be sent at your convenience."};
// Asks about the replies of the selected forms, whereas DeleteRepliesQuestion asks about selected
// replies themselves.
inline constexpr QLatin1String DeleteFormReplyQuestion{
    "Are you sure you want to delete the replies for all selected forms?"};
inline constexpr QLatin1String NoRepliesInList{"There are no submissions with replies in the list."};
inline constexpr QLatin1String NoRepliesChecked{"You have not selected any replies to be deleted."};
inline constexpr QLatin1String DeleteRepliesQuestion{"Are you sure you want to delete the selected replies?"};
// Returned by ReplyGeneralRefusal when the sender e-mail or the subject is blank.
inline constexpr QLatin1String RequiredBlank{
    "You left at least one of the required fields blank. Please make sure that you have entered all the "
    "necessary information."};
inline constexpr QLatin1String NoTemplates{"No existing templates were found"};
inline constexpr QLatin1String NoTemplateSelected{"You have not selected a template from the list. Please make a selection."};
inline constexpr QLatin1String ReplyFieldsMissing{
    "You did not define all the necessary fields. Please make sure to enter all the necessary information."};
inline constexpr QLatin1String ReplyTextMissing{"You have not prepared any text for the reply. Please write something :)"};

// Sending.
inline constexpr QLatin1String NothingToSend{"There are no replies to be sent."};
// Shown when the route did not start at all; errors during a run are reported with their own text
// instead.
inline constexpr QLatin1String RouteFailed{
    "The replies could not be sent. Please check the settings of the outgoing server or mail agent."};

} // namespace velmora::ReplyTexts
