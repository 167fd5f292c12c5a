#pragma once
// The checks every reply passes before a sending run connects: exactly one valid recipient
// address, a valid sender address, and a readable HTML page and attachment where the reply names
// them. Each distinct file is looked at once per run, however many replies name it.

#include "foundation/RecordKinds.h"

#include <QHash>
#include <QString>

namespace velmora {

class ReplyPreflight {
public:
    // Why the reply cannot be sent, empty when it can.
    [[nodiscard]] QString Refusal(const RMailUnitOut& reply);

private:
    [[nodiscard]] bool Readable(const QString& path);

    QHash<QString, bool> readable_;
};

} // namespace velmora
