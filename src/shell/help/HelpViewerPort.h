#pragma once
// What the shell's controllers ask of the help viewer: open a topic by name or by help context
// number. The help window answers it; tests of controllers can record the calls.

#include <QString>

namespace velmora {

class HelpViewerPort {
public:
    virtual ~HelpViewerPort() = default;
    // Shows the help topic of that name ("IDH_ContentList", ...).
    virtual void ShowTopic(const QString& topic) = 0;
    // Shows the section of a control's help context number; unknown numbers show the contents.
    virtual void ShowContext(int contextNumber) = 0;
};

} // namespace velmora
