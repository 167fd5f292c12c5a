#pragma once
// The message box texts and kinds of the message editors that replies and database mode share.

#include <QLatin1String>

namespace velmora::ComposerTexts {

inline constexpr QLatin1String Mistake{"mistake"};
inline constexpr QLatin1String Question{"question"};
inline constexpr QLatin1String Restricted{"OPERATION RESTRICTED"};
inline constexpr QLatin1String Confirm{"CONFIRMATION REQUIRED"};
inline constexpr QLatin1String Cancel{"cancel"};
inline constexpr QLatin1String ScratchQuestion{
    "Any text and attachments that you have previously prepared will be deleted. Would you like to continue?"};
inline constexpr QLatin1String NoTagChosen{"You have not selected a tag."};

} // namespace velmora::ComposerTexts
