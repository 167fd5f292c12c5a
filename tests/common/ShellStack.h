#pragma once
// The real shell (state, commands, start-up and shell controllers) over recording ports, with the
// data folder and the config folder (the password key's) in temporary folders of their own. The
// controller fixtures of each area derive from it and add their own controllers after it.

#include "shell/ShellTestDoubles.h"

#include "shell/core/CommandRegistry.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

template <class Messages = ScriptedMessages>
struct ShellStack {
    ShellStack()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    }
    ShellStack(const ShellStack&) = delete;
    ShellStack& operator=(const ShellStack&) = delete;

    // The texts of the messages shown so far.
    [[nodiscard]] QStringList MessageTexts() const
    {
        QStringList texts;
        for (const auto& call : messages.calls)
            texts.append(call.text);
        return texts;
    }

    QTemporaryDir dataHome;
    QTemporaryDir configHome;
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
