/*
 * Finds and reads the files a stored record names. ResolveStoredPath tries the trimmed path, then
 * its lower-case form. ReadStoredPage resolves the path the same way and returns the page with
 * each line ending in CR LF.
 */
#include "mail/message/StoredFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace velmora {

QString ResolveStoredPath(const QString& stored)
{
    const QString path = stored.trimmed();
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).isFile())
        return path;
    const QString lower = path.toLower();
    return QFileInfo(lower).isFile() ? lower : QString();
}

bool ReadStoredPage(const QString& stored, QString& text)
{
    const QString path = ResolveStoredPath(stored);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString whole = utf8.decode(bytes);
    if (utf8.hasError())
        whole = QString::fromLatin1(bytes);
    // For example, "a\r\nb\n" splits into "a", "b" and "". Dropping the empty last entry gives
    // "a\r\nb\r\n". A lone CR stays inside its line.
    whole.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = whole.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    text.clear();
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return true;
}

} // namespace velmora
