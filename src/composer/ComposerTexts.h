#pragma once
// The message box texts and kinds of the message editors that replies and database mode share.

#include "foundation/MessageKinds.h"

#include <QLatin1String>

namespace velmora::ComposerTexts {

using namespace MessageKinds;

inline constexpr QLatin1String ScratchQuestion{
    "Any text and attachments that you have previously prepared will be deleted. Would you like to continue?"};
inline constexpr QLatin1String NoTagChosen{"You have not selected a tag."};

} // namespace velmora::ComposerTexts
