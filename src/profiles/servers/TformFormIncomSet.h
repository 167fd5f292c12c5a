#pragma once
// The POP3 server dialog of the profile's settings pages.

#include "profiles/servers/TServerSettingsDialog.h"

namespace velmora {

class TformFormIncomSet : public TServerSettingsDialog {
    Q_OBJECT
public:
    TformFormIncomSet(QWidget* mainWindow, MessageBoxPort& messages);
};

} // namespace velmora
