#pragma once
// The one way command logic talks to the user: the message box. The main window answers through
// TfrmMsgBox; tests answer with scripted replies.

#include "foundation/MessageKinds.h"

#include <QString>

namespace velmora {

class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    // kind: one of MessageKinds ("mistake", "warning", "question", "info"; matched without regard
    // to case); gives "ok" or "cancel".
    [[nodiscard]] virtual QString GetAnswer(const QString& kind, const QString& caption, const QString& text) = 0;
};

} // namespace velmora
