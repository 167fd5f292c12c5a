#include "foundation/BodyFormat.h"

namespace velmora {

namespace {

QString OpeningTag(QStringView name)
{
    QString tag = QStringLiteral("<!");
    tag.append(name).append(QLatin1Char('>'));
    return tag;
}

QString ClosingTag(QStringView name)
{
    QString tag = QStringLiteral("</!");
    tag.append(name).append(QLatin1Char('>'));
    return tag;
}

} // namespace

QString GetFieldValue(const QString& name, const QString& body)
{
    const QString opening = OpeningTag(name);
    const qsizetype openAt = body.indexOf(opening);
    const qsizetype closeAt = body.indexOf(ClosingTag(name));
    if (openAt < 0 || closeAt < 0)
        return {};
    // Both tags are looked for from the start: a closing tag before the first opening tag
    // (or overlapping it) spoils the value even when a proper pair follows.
    const qsizetype valueAt = openAt + opening.size();
    if (closeAt < valueAt)
        return {};
    return body.mid(valueAt, closeAt - valueAt);
}

QStringList GetSectionNames(const QString& body)
{
    QStringList names;
    // The remaining text is body[rest, end); positions are kept instead of copies.
    qsizetype rest = 0;
    while (rest < body.size()) {
        const qsizetype tagAt = body.indexOf(QLatin1String("<!"), rest);
        if (tagAt < 0)
            break;
        rest = tagAt + 1; // the remaining text now starts with "!"
        const qsizetype nameEnd = body.indexOf(QLatin1Char('>'), rest);
        if (nameEnd < 0)
            break;
        const QStringView name = QStringView(body).sliced(rest + 1, nameEnd - rest - 1);
        const QString closing = ClosingTag(name);
        const qsizetype closeAt = body.indexOf(closing, rest);
        if (closeAt < 0)
            break; // an unclosed section ends the listing
        names.append(name.toString());
        rest = closeAt + closing.size();
    }
    return names;
}

} // namespace velmora
