/*
 * Message texts for the profile list, the profile editing session and the web form structure page.
 * They are passed with a kind and a caption to MessageBoxPort::GetAnswer. The kinds and captions
 * (Mistake, Warning, Question, Restricted, Confirm) and the Cancel answer come from MessageKinds
 * and are reachable through this namespace.
 */
#pragma once
// Kinds, captions and texts of the messages shown by the profile settings commands.

#include "foundation/MessageKinds.h"

#include <QLatin1String>

namespace velmora::ProfileMessages {

using namespace MessageKinds;

// Profile list.
inline constexpr QLatin1String DeleteNothingChosen{"In order to delete a profile, you must choose one from the list."};
// Asked with Question and Confirm; anything but Cancel goes on with the deletion.
inline constexpr QLatin1String DeleteQuestion{"This profile will be deleted. Do you want to proceed?"};
// Editing session.
inline constexpr QLatin1String EditNothingChosen{"You have not chosen a profile from the list."};
inline constexpr QLatin1String SaveQuestion{"Do you want to save the changes you have made?"};
inline constexpr QLatin1String NoName{"You have not entered a name for the profile."};
inline constexpr QLatin1String NoStructure{"You have not created a web form structure for the current profile."};
inline constexpr QLatin1String NoIncoming{
    "You have not chosen a mail program or a POP3 server as your default for receiving submitted forms."};
inline constexpr QLatin1String NoOutgoing{
    "You have not chosen a mail program or a SMTP server as your default for sending out replies."};
// Web form structure.
inline constexpr QLatin1String NoFieldName{"You have not entered a field name."};
// Shown when a new field's name clashes; editing a field uses EditDuplicate.
inline constexpr QLatin1String AddDuplicate{"Name you fill in already exists in the form structure"};
inline constexpr QLatin1String EditNothingChosenField{"You did not choose the field for editing"};
inline constexpr QLatin1String EditDuplicate{"A field with this name already exists."};
inline constexpr QLatin1String DeleteNothingChosenField{"You have not chosen a field to delete."};
// Shown for "email" and "name", before any confirmation.
inline constexpr QLatin1String DeleteProtectedField{"You cannot remove this field from the form structure."};
// Asked with Question and Confirm before a field is removed.
inline constexpr QLatin1String DeleteFieldQuestion{"Are you sure you want to delete the selected fileld?"};

} // namespace velmora::ProfileMessages
