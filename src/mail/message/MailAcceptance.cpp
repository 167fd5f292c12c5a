/*
 * Decides whether a received unit is kept, and builds the digest-based keys that recognise the
 * same message received again. AcceptReceivedUnit checks the marker and the Id first. It then
 * looks up the unit's key in a knownIds set, which a caller seeds from KnownMessageIds of its
 * list. The key is DigestedFormId, so two units clash only when both MessageId and the normalised
 * body agree. FormBodyAsStored normalises the body before hashing, and SplitDigestedFormId reads
 * such an Id back into its two parts.
 */
#include "mail/message/MailAcceptance.h"

#include <QCryptographicHash>

namespace velmora {

namespace {

// A null unit, an empty marker or an empty MessageId is refused before the body is searched.
bool acceptable(const TMailUnit* unit, const QString& marker)
{
    return unit && !marker.isEmpty() && !unit->MessageId.isEmpty() && unit->Body.contains(marker, Qt::CaseSensitive);
}

// Two units are the same message when both Id and body (as stored) are equal.
QString MessageKey(const TMailUnit& unit)
{
    return DigestedFormId(unit.MessageId, unit.Body);
}

} // namespace

bool AcceptReceivedUnit(TMailUnitList& list, QSet<QString>& knownIds, std::unique_ptr<TMailUnit> unit,
                        const QString& marker)
{
    if (!acceptable(unit.get(), marker))
        return false;
    const QString key = MessageKey(*unit);
    // The key is checked before it is inserted, so a refused duplicate leaves knownIds unchanged
    // and the unit, still owned by the parameter, is freed on return.
    if (knownIds.contains(key))
        return false;
    knownIds.insert(key);
    list.push_back(std::move(unit));
    return true;
}

QSet<QString> KnownMessageIds(const TMailUnitList& list)
{
    QSet<QString> keys;
    keys.reserve(qsizetype(list.size()));
    for (const auto& unit : list)
        if (unit)
            keys.insert(MessageKey(*unit));
    return keys;
}

QString FormBodyAsStored(const QString& body)
{
    QString text;
    text.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t u = body[i].unicode();
        // Record marks are dropped entirely, so "a\x03b" and "ab" give the same stored form and
        // the same digest.
        if (u == 0x03 || u == 0x04)
            continue;
        if (u == u'\r' || u == u'\n') {
            // CR LF counts as one break, so "a\r\nb", "a\rb" and "a\nb" all become "a\r\nb";
            // "\r\r" gives two breaks.
            if (u == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n')
                ++i;
            text += QLatin1String("\r\n");
            continue;
        }
        text += body[i];
    }
    return text;
}

QString FormBodyDigest(const QString& body)
{
    const QByteArray hash = QCryptographicHash::hash(FormBodyAsStored(body).toUtf8(), QCryptographicHash::Sha256);
    // The hex form of SHA-256 has 64 lower-case digits, and only the first FormDigestLength of
    // them are kept.
    return QString::fromLatin1(hash.toHex().left(FormDigestLength));
}

QString DigestedFormId(const QString& messageId, const QString& body)
{
    return messageId + FormDigestSeparator + FormBodyDigest(body);
}

std::optional<DigestedFormIdParts> SplitDigestedFormId(const QString& id)
{
    // The separator must stand just before the last FormDigestLength characters: for
    // "abc~0123abcd" (12 characters) it is index 3. An Id shorter than 10 characters gives a
    // separator below 1, so an empty Message-Id part is refused.
    const qsizetype separator = id.size() - FormDigestLength - 1;
    if (separator < 1 || id[separator] != FormDigestSeparator)
        return std::nullopt;
    const QString digest = id.mid(separator + 1);
    // Upper-case hex is refused, which matches the lower case that FormBodyDigest writes.
    for (QChar c : digest) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    }
    return DigestedFormIdParts{id.left(separator), digest};
}

} // namespace velmora
