/*
 * Makes the server dialog an SMTP dialog by passing ServerKind::Smtp to its base.
 */
#include "profiles/servers/TformFormOutgoingSet.h"

namespace velmora {

TformFormOutgoingSet::TformFormOutgoingSet(QWidget* mainWindow, MessageBoxPort& messages)
    : TServerSettingsDialog(ServerKind::Smtp, mainWindow, messages)
{
}

} // namespace velmora
