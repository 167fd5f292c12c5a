#include "mail/transport/MailRunGuard.h"

namespace velmora {

namespace {
// Mail runs happen on the user-interface thread only, so a plain flag is enough.
bool g_mailRunActive = false;
} // namespace

MailRunGuard::MailRunGuard()
{
    if (!g_mailRunActive) {
        g_mailRunActive = true;
        acquired_ = true;
    }
}

MailRunGuard::~MailRunGuard()
{
    if (acquired_)
        g_mailRunActive = false;
}

bool MailRunGuard::isActive()
{
    return g_mailRunActive;
}

} // namespace velmora
