#pragma once
// A profile over a generated archive, and the real shell controllers over recording views, for
// running the program's commands headless through the command registry.

#include "bench/archive/ArchiveGenerator.h"

#include "shell/ShellTestDoubles.h"
#include "shell/core/CommandRegistry.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"

#include <QString>

namespace velmora::bench {

// One benchmark profile: its folder in the benchmark data folder, with its archive.
struct ScaleProfile {
    QString id;
    QString folder;
    ArchiveSize size;
    ArchiveFacts facts;

    [[nodiscard]] QString File(const QString& name) const;
    [[nodiscard]] QString DbMain() const { return File(QStringLiteral("dbmain.vdb")); }
    [[nodiscard]] QString SubmPerm() const { return File(QStringLiteral("submperm.vdb")); }
    // The profile's list line (RProfileUnit).
    [[nodiscard]] QString ProfileLine() const;
    // Cuts off what a command appended to dbmain.vdb and submperm.vdb.
    void RestoreArchive() const;
    // The incoming route: the POP3 server on 127.0.0.1:port (a Dovecot fixture's login).
    void UsePop3(quint16 port) const;
    // submtemp.vdb and repltemp.vdb.
    void SaveWaiting(const QStringList& submissions, const QStringList& replies) const;
};

// The profile "scale<records>" with an archive of this size (reused when generated before), the
// setting "DelOrder" "no" (messages stay at the server) and "KeepInput" "yes", an outgoing route,
// and no waiting forms. Prints a line while an archive is being written. Throws on failure.
[[nodiscard]] ScaleProfile PrepareProfile(const ArchiveSize& size);

// The size of the archive twice as large (records and kept bytes).
[[nodiscard]] ArchiveSize Doubled(const ArchiveSize& size);

// Waiting forms of a profile that are not in its archive: count submission lines (RMailUnitIn)
// with a body like the archive's, and a reply (RMailUnitOut) for every replyEvery-th one.
[[nodiscard]] QStringList WaitingSubmissions(const QString& profileId, int count);
[[nodiscard]] QStringList WaitingReplies(const QString& profileId, int count, int replyEvery);

// A raw mail message of a new submission number i for the profile (not in any archive).
[[nodiscard]] QByteArray SubmissionMessage(const QString& profileId, int i);

// The shell (state, commands, start-up and shell controllers) over recording ports.
struct ShellRig {
    // Makes profile the only and chosen one of the profile list.
    void Choose(const ScaleProfile& profile);

    ShellState state;
    CommandRegistry commands;
    test::RecordingView view;
    test::ScriptedMessages messages;
    test::RecordingDesktop desktop;
    test::RecordingHelp help;
    StartupController startup{state, commands, view, messages};
    ShellController shell{state, commands, startup, {view, messages, desktop, help}};
};

} // namespace velmora::bench
