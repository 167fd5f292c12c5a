#pragma once
// The kinds, captions and answers of the message box, the same in every area. The areas' texts
// headers take them in (`using namespace MessageKinds`), so `DatabaseTexts::Mistake` and
// `MessageKinds::Mistake` are one constant.

#include <QLatin1String>

namespace velmora::MessageKinds {

// Kinds: the picture and the buttons of the box (MessageBoxPort::GetAnswer's first argument).
inline constexpr QLatin1String Mistake{"mistake"};
inline constexpr QLatin1String Warning{"warning"};
inline constexpr QLatin1String Question{"question"};
inline constexpr QLatin1String Info{"info"};

// Captions.
inline constexpr QLatin1String Restricted{"OPERATION RESTRICTED"};
inline constexpr QLatin1String Confirm{"CONFIRMATION REQUIRED"};
inline constexpr QLatin1String Completed{"OPERATION COMPLETED"};

// Answers.
inline constexpr QLatin1String Ok{"ok"};
inline constexpr QLatin1String Cancel{"cancel"};

} // namespace velmora::MessageKinds
