#pragma once
// The SMTP server dialog of the profile's settings pages.

#include "profiles/servers/TServerSettingsDialog.h"

namespace velmora {

class TformFormOutgoingSet : public TServerSettingsDialog {
    Q_OBJECT
public:
    TformFormOutgoingSet(QWidget* mainWindow, MessageBoxPort& messages);
};

} // namespace velmora
