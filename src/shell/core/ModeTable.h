#pragma once
// The modes table of the main window as data.

#include "shell/core/ShellMode.h"

#include <QList>

namespace velmora {

class ModeTable {
public:
    // Every row, in the order of ShellMode.
    [[nodiscard]] static const QList<ModeSpec>& Rows();
    // The row of one mode.
    [[nodiscard]] static const ModeSpec& Find(ShellMode mode);
};

} // namespace velmora
