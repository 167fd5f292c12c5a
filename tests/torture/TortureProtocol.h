#pragma once
// What the kill test's driver and its worker program agree on: the commands the worker runs, the
// lines of its report file and its exit codes.
//
// The worker appends one line per event to the report file (tab-separated, written straight to
// the file so a SIGKILL loses nothing already written) and prints "ready" on its standard output
// just before the command's first action, so the driver can time a kill from that moment.

#include <QString>
#include <QStringList>

namespace velmora::torture {

// The commands, by what they run (the command names are those of the command registry).
namespace Command {
inline const QString Receive = QStringLiteral("receive"); // actSubmMain02 with "DelOrder" "read"
inline const QString Send = QStringLiteral("send");       // actSubmMain04 (all forms), then actSubmMain03
inline const QString Move = QStringLiteral("move");       // actSubmList06 on some checked forms
inline const QString Delete = QStringLiteral("delete");   // actDBmain02 (all), actDBmain04 on some records
inline const QString Bulk = QStringLiteral("bulk");       // actDBmain07 and actDBmain08 to some records
inline const QString Open = QStringLiteral("open");       // actMainWork01, then actMainWork04
inline const QStringList All{Receive, Send, Move, Delete, Bulk, Open};
} // namespace Command

// Report lines: the keyword, then tab-separated values.
namespace Report {
inline const QString Opened = QStringLiteral("opened");     // mode ("operator" / "database")
inline const QString Plan = QStringLiteral("plan");         // command, then the Ids (or e-mails) it acts on
inline const QString Message = QStringLiteral("message");   // kind, text of a message box
inline const QString Error = QStringLiteral("error");       // text of an error that ended a command
inline const QString Mismatch = QStringLiteral("mismatch"); // file, where a list in memory first differs from it
inline const QString Done = QStringLiteral("done");         // milliseconds from "ready", store steps
} // namespace Report

// Exit codes besides 0 (the command ran to its end).
namespace Exit {
inline constexpr int Usage = 2;
inline constexpr int Error = 3;      // a command ended with an error (it is in the report)
inline constexpr int NotOpened = 4;  // a mode did not open
inline constexpr int StoreCrash = 86; // StoreFaults::CrashAtStep ended the process
} // namespace Exit

// The subject of the replies and of the bulk message, which tell the two apart at the server.
inline const QString ReplySubject = QStringLiteral("About your submission");
inline const QString BulkSubject = QStringLiteral("Spring news");

} // namespace velmora::torture
