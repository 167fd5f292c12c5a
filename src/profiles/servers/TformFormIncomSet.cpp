/*
 * Makes the server dialog a POP3 dialog by passing ServerKind::Pop3 upward.
 */
#include "profiles/servers/TformFormIncomSet.h"

namespace velmora {

TformFormIncomSet::TformFormIncomSet(QWidget* mainWindow, MessageBoxPort& messages)
    : TServerSettingsDialog(ServerKind::Pop3, mainWindow, messages)
{
}

} // namespace velmora
