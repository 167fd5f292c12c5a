/*
 * Helpers that let the help tests find the help pages in the source tree and pull attribute values
 * out of their HTML. SourceHelpFolder adds "/help" to the folder fixed at build time through
 * VELMORA_SUPPLIED_DIR. ReadText decodes a file as UTF-8. Each extractor runs one static pattern
 * through Captures, which keeps the first group of every match in page order.
 */
#include "help/HelpPages.h"

#include <QFile>
#include <QRegularExpression>

namespace velmora::test {

namespace {

// Duplicates are kept, so callers can count how often a value occurs on a page.
QStringList Captures(const QString& html, const QRegularExpression& re)
{
    QStringList values;
    for (auto it = re.globalMatch(html); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

} // namespace

QString SourceSuppliedFolder()
{
    return QStringLiteral(VELMORA_SUPPLIED_DIR);
}

QString SourceHelpFolder()
{
    return SourceSuppliedFolder() + QStringLiteral("/help");
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList IdAttributes(const QString& html)
{
    // Only double-quoted values are found, and only inside an element's opening tag.
    static const QRegularExpression re(QStringLiteral(R"re(<[a-zA-Z0-9]+\s[^>]*\bid="([^"]*)")re"));
    return Captures(html, re);
}

QStringList AnchorNames(const QString& html)
{
    static const QRegularExpression re(QStringLiteral(R"re(<a\s[^>]*\bname="([^"]*)")re"));
    return Captures(html, re);
}

QStringList LinkTargets(const QString& html)
{
    static const QRegularExpression re(QStringLiteral(R"re(\bhref="([^"]*)")re"));
    return Captures(html, re);
}

} // namespace velmora::test
