// Whole-file reads, atomic whole-file writes and appends of the store's text files.

#include "foundation/StoreFile.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

// Reads store text files into lists of lines and writes them back as UTF-8 with CR LF after every
// line. Every whole-file write ends in ReplaceFileAtomically, which stages the bytes in a
// QSaveFile beside the target, fsyncs them, renames them over the target and then fsyncs the
// folder; SaveLineList and WriteWholeFile only build the bytes. Reads go through StoreIo::ReadAll,
// so an unreadable file throws StoreReadError instead of looking empty.
const QLatin1String LineEnd("\r\n");

bool FolderOfPathExists(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

// UTF-8 when valid; otherwise Latin-1, so bytes of an 8-bit file are kept rather than replaced.
QString DecodeFileText(const QByteArray& bytes)
{
    // The decoder gets all bytes in one call, so hasError covers the whole file; one invalid
    // sequence anywhere makes the whole file Latin-1, where each byte becomes one character.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// The folder entry is made durable after the rename that replaced a file.
void SyncFolder(const QString& filePath)
{
    // The folder is opened only to fsync it; nothing is returned, so its outcome does not change
    // the caller's result.
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty() || !FolderOfPathExists(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The data is fsynced before commit renames it in, so the target name never points at bytes
    // still only in the cache.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        // cancelWriting makes the following commit drop the temporary file instead of renaming it,
        // so the target stays as it was.
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;
    SyncFolder(path);
    return true;
}

LineList LoadLineList(const QString& path)
{
    const StoreIo::ReadResult read = StoreIo::ReadAll(path);
    if (!read.error.isEmpty())
        ThrowNotRead(path, read.error);
    const QString text = DecodeFileText(read.bytes);
    LineList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    // Example: a CR LF b CR c gives the lines a, b and c; a LF LF gives a and an empty line; an
    // empty or missing file gives no lines.
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        // A CR directly followed by LF is one line end, not two.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start));
    return lines;
}

bool SaveLineList(const QString& path, const LineList& lines)
{
    QString text;
    qsizetype total = 0;
    // Two extra characters per line for CR LF: lines ab and c reserve 7.
    for (const QString& line : lines)
        total += line.size() + 2;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += LineEnd;
    }
    return ReplaceFileAtomically(path, text.toUtf8());
}

QString ReadWholeFile(const QString& path)
{
    QString text;
    for (const QString& line : LoadLineList(path)) {
        text += line;
        text += LineEnd;
    }
    return text;
}

QString FindLineByKey(const QString& path, const QString& key)
{
    if (key.trimmed().isEmpty() || path.isEmpty() || !QFileInfo::exists(path))
        return {};
    for (const QString& line : LoadLineList(path)) {
        const qsizetype end = line.indexOf(QChar(0x03));
        // -1 (no 0x03) and 0 (an empty key) both skip the line.
        if (end <= 0)
            continue;
        if (QStringView(line).first(end).compare(key, Qt::CaseInsensitive) == 0)
            return line;
    }
    return {};
}

bool AppendLine(const QString& path, const QString& line)
{
    if (path.isEmpty() || !FolderOfPathExists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Line and CR LF are one buffer and the file is unbuffered, so they reach the file in one
    // write call.
    const QByteArray bytes = (line + LineEnd).toUtf8();
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool WriteWholeFile(const QString& path, const QString& text)
{
    // One CR LF follows the text: x is written as x CR LF.
    return ReplaceFileAtomically(path, (text + LineEnd).toUtf8());
}

void WriteWholeFileOrThrow(const QString& path, const QString& text)
{
    RequireSaved(WriteWholeFile(path, text), path);
}

QString FileNotSavedText(const QString& path)
{
    return QStringLiteral("The file could not be written: %1").arg(path);
}

void RequireSaved(bool saved, const QString& path)
{
    if (!saved)
        throw StoreWriteError(FileNotSavedText(path).toStdString());
}

} // namespace velmora
