/*
 * Ends a session exactly once. abort closes the socket and then records the result through finish,
 * and fail wraps abort; both check finished_, so later calls change nothing.
 */
#include "mail/transport/MailSession.h"

namespace velmora {

MailSession::MailSession(LineSocket& socket, QObject* parent)
    : QObject(parent), socket_(socket)
{
}

void MailSession::abort(const MailResult& result)
{
    if (finished_)
        return;
    socket_.close();
    finish(result);
}

void MailSession::finish(const MailResult& result)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = result;
    emit finished();
}

void MailSession::fail(MailErrorKind kind, const QString& text, const QString& serverReply)
{
    abort(MailResult{kind, text, serverReply});
}

} // namespace velmora
