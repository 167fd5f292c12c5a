/*
 * Holds the single mail-run slot for this object's lifetime, and frees it on destruction only if
 * construction took it.
 */
#include "mail/transport/MailRunGuard.h"

#include "mail/transport/MailRunState.h"

namespace velmora {

MailRunGuard::MailRunGuard() : acquired_(MailRunState::Instance().TryBegin()) {}

MailRunGuard::~MailRunGuard()
{
    if (acquired_)
        MailRunState::Instance().End();
}

bool MailRunGuard::isActive()
{
    return MailRunState::Instance().IsActive();
}

} // namespace velmora
