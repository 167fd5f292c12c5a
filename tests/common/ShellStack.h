#pragma once
// The real shell (state, commands, start-up and shell controllers) over recording ports, with the
// data folder and the config folder (the password key's) in temporary folders of their own. The
// controller fixtures of each area derive from it and add their own controllers after it.

#include "common/TemporaryHomes.h"
#include "shell/ShellTestDoubles.h"

#include "shell/core/CommandRegistry.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"

#include <QStringList>

namespace velmora::test {

template <class Messages = ScriptedMessages>
struct ShellStack : TemporaryHomes {
    // The texts of the messages shown so far.
    [[nodiscard]] QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& call : messages.calls)
            texts.append(call.text);
        return texts;
    }

    ShellState state;
    CommandRegistry commands;
    RecordingView view;
    Messages messages;
    RecordingDesktop desktop;
    RecordingHelp help;
    StartupController startup{state, commands, view, messages};
    ShellController shell{state, commands, startup, {view, messages, desktop, help}};
};

} // namespace velmora::test
