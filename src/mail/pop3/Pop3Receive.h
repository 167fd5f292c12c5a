#pragma once
// Receiving a profile's submissions from a POP3 server.

#include "mail/auth/SaslOAuth.h"
#include "mail/transport/MailError.h"
#include "mail/transport/RouteOutcome.h"
#include "mail/transport/MailTimeouts.h"
#include "mail/message/TMailUnit.h"
#include "foundation/TransportSecurity.h"
#include <QList>
#include <QSslCertificate>
#include <QStringList>
#include <functional>

namespace velmora {

class LineSocket;
class ProgressSink;

// What ReceivePop3Mail needs beyond the stored server entry. Every member may stay at its default.
struct Pop3ReceiveOptions {
    TransportSecurity security = TransportSecurity::None;
    QList<QSslCertificate> extraCaCertificates; // trusted besides the system store
    MailTimeouts timeouts;
    ProgressSink* progress = nullptr; // the progress window; none shown when null
    LineSocket* socket = nullptr;     // the connection to use; a TcpLineSocket when null
    // Called once, after every message was fetched and before any DELE, with the units accepted
    // in this run (only when deleteFlag is set). True: the accepted messages are deleted (DELE)
    // and the session ends with QUIT. False: RSET and QUIT, nothing is deleted, and the route
    // ends with a MailResult of kind MailErrorKind::Store whose text is the one the callback left
    // in storeError. Must not throw.
    std::function<bool(const TMailUnitList& accepted, QString& storeError)> storeBeforeDelete;
    // DeletePop3Mail only: the profile's identifier, which picks the body of a message (as the
    // marker of ReceivePop3Mail does) whose digest an Id "<Message-Id>~<digest>" names.
    QString marker;
    // Set: the session signs in with this token (AUTH) and the password may be empty.
    OAuthSaslCredential oauth;
};

// Fetches every message of the mailbox, appends to list those that AcceptReceivedUnit keeps
// (marker in the body, a new non-empty Message-Id) and, with deleteFlag, deletes exactly those
// once the whole mailbox has been fetched and options.storeBeforeDelete (when set) has stored
// them. Ok when the session ran to its end (QUIT). Not started (kind RefusedInput), contacting
// nothing and showing nothing, when port is not 1..65535, host, login, password or marker is
// empty, a value holds a line break, or another mail run is active. Failed after a cancel (kind
// Cancelled; RSET then QUIT: nothing is deleted), after a refused store (kind Store, the same) and
// after any error (connection dropped without QUIT: nothing is deleted); units accepted before
// stay in list.
[[nodiscard]] RouteOutcome ReceivePop3Mail(TMailUnitList& list, const QString& marker, int port, const QString& host,
                                   const QString& login, const QString& password, bool deleteFlag,
                                   const Pop3ReceiveOptions& options = {});

// Opens a session of its own on the same server and deletes exactly the messages whose Message-Id
// (as MimeReader reads it) is in messageIds: every message's headers are fetched (TOP n 0, or
// RETR n when the server refuses TOP), and the matches get DELE once all have been looked at.
// An Id made by DigestedFormId ("<Message-Id>~<digest>", a form stored under an Id of its own)
// names the message with that Message-Id whose body (read with options.marker) has that digest:
// the messages with that Message-Id are fetched whole (RETR n) to compare.
// options.storeBeforeDelete is not used. Refusals, cancel and errors as for ReceivePop3Mail (the
// marker aside); after a cancel or an error nothing is deleted. With no (non-empty) id in the list
// it is ok without contacting the server (not started).
[[nodiscard]] RouteOutcome DeletePop3Mail(const QStringList& messageIds, int port, const QString& host, const QString& login,
                                  const QString& password, const Pop3ReceiveOptions& options = {});

} // namespace velmora
