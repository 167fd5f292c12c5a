// Text helpers: paths, replacing, random letters and record ids.

#include "foundation/TextUtils.h"

#include <QRandomGenerator>
#include <QTime>

namespace velmora {

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder does not end with a slash, so it gives "/" + name.
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement)
{
    // An empty pattern would match everywhere without advancing, so the text comes back unchanged.
    if (pattern.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(pattern, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(text).sliced(from, at - from);
        result += replacement;
        // Scanning resumes past the match, so "aaa" with "aa" → "b" gives "ba".
        from = at + pattern.size();
    }
    result += QStringView(text).sliced(from);
    return result;
}

QString RandomLetters(int count)
{
    QString letters;
    if (count <= 0)
        return letters;
    letters.reserve(count);
    QRandomGenerator* source = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        letters += QChar(u'a' + char16_t(source->bounded(26)));
    return letters;
}

QString NewRecordId()
{
    // At 14:05:09.042 this gives "0509042" followed by three random letters; the hour is not part
    // of the id.
    return QTime::currentTime().toString(QStringLiteral("mmsszzz")) + RandomLetters(3);
}

} // namespace velmora
