#pragma once
// One mail message in memory, received or to be sent, and the owning list of them.

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace velmora {

class TMailUnit {
public:
    QString Source;
    QString MessageId;
    QString FromAddress;
    QString FromName;
    QString RecipientAddress;
    QString RecipientName;
    QString Subject;
    QDateTime Date; // invalid ("zero") until set
    QString Body;
    QString AttachmentPath;
    QString HtmlPagePath;
    QString ContentType;
    QString ServerSenderEmail;
};

// Ordered list that owns its units.
using TMailUnitList = std::vector<std::unique_ptr<TMailUnit>>;

// True when a unit of the list carries exactly this message id (letter case significant).
[[nodiscard]] bool HasMessageId(const TMailUnitList& list, const QString& id);

} // namespace velmora
