// Feeds arbitrary bytes as a received message through the MIME reader and the acceptance rule,
// checking what every route relies on: a body free of NULs with CR LF line ends only, and the
// acceptance rule deciding exactly on marker, id and duplicates.
#include "mail/message/MailAcceptance.h"
#include "mail/message/MimeReader.h"

#include <QDateTime>
#include <QSet>
#include <cstdint>
#include <cstdlib>

using namespace velmora;

namespace {

const QString kMarker = QStringLiteral("PROF-7Q2");

bool hasOnlyCrLfLineEnds(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n')))
            return false;
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QDateTime receivedAt = QDateTime::currentDateTime();
    const ReceivedMessage message = MimeReader::Read(raw, kMarker, receivedAt);
    if (message.body.contains(QChar(0)) || !hasOnlyCrLfLineEnds(message.body))
        std::abort();
    if (!message.date.isValid())
        std::abort(); // a missing or unreadable date must have become the time of receipt

    auto unit = std::make_unique<TMailUnit>();
    unit->MessageId = message.messageId;
    unit->Body = message.body;
    auto again = std::make_unique<TMailUnit>(*unit);
    const bool expected = !message.messageId.isEmpty() && message.body.contains(kMarker);
    TMailUnitList list;
    QSet<QString> ids;
    if (AcceptReceivedUnit(list, ids, std::move(unit), kMarker) != expected)
        std::abort();
    // The same message is never taken twice.
    if (AcceptReceivedUnit(list, ids, std::move(again), kMarker) || list.size() != (expected ? 1u : 0u))
        std::abort();
    return 0;
}
