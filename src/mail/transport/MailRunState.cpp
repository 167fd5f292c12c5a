/*
 * Holds the run flag and the cancel request. Starting clears any earlier cancel request, and
 * ending or cancelling does nothing without an active run.
 */
#include "mail/transport/MailRunState.h"

namespace velmora {

MailRunState& MailRunState::Instance()
{
    static MailRunState state;
    return state;
}

bool MailRunState::TryBegin()
{
    if (active_)
        return false;
    active_ = true;
    cancelAsked_ = false;
    emit started();
    return true;
}

void MailRunState::End()
{
    if (!active_)
        return;
    active_ = false;
    emit ended();
}

void MailRunState::RequestCancel()
{
    if (!active_)
        return;
    cancelAsked_ = true;
    emit cancelRequested();
}

} // namespace velmora
