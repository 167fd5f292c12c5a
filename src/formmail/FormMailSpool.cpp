/*
 * Keeps composed mail on disk until a send succeeds. add writes each mail to a tmp- file, fsyncs
 * it, renames it to a .mail name and fsyncs the folder. It holds an exclusive flock from before
 * the rename until the returned SpoolEntry is destroyed. flush lists the .mail files in name
 * order, tries each lock without waiting, sends and unlinks on success. The flock keeps two
 * processes from sending the same file, and the link-count check skips a file unlinked between
 * listing and locking.
 */
#include "formmail/FormMailSpool.h"
#include "formmail/FileDescriptorRead.h"

#include <atomic>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::formmail {

namespace {

// The first line of every spool file; a file without it is left in place as unreadable.
const QByteArray kMagic = "velmora-formmail-spool 1\n";

QString Errno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool SyncFolder(const QString& folder)
{
    // Syncing the folder makes a rename or unlink durable itself, not just the file's data.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // Writes interrupted by a signal are retried and short writes continue; a zero or failed
        // write ends the loop with false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Names sort in the order the forms came: the time in milliseconds, then this process's own count
// (forms spooled within one millisecond), then the process and a random part against clashes.
QString NewName()
{
    // The counter is shared by all threads of the process. The fixed widths (13 digits of
    // milliseconds, 10 of count) make text order match time order, which flush relies on through
    // QDir::Name.
    static std::atomic<quint32> written{0};
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
        .arg(written.fetch_add(1), 10, 10, QLatin1Char('0'))
        .arg(::getpid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

SpoolEntry::SpoolEntry(QString folder, QString path, int fd) : folder_(std::move(folder)), path_(std::move(path)), fd_(fd) {}

SpoolEntry::~SpoolEntry()
{
    if (fd_ >= 0)
        ::close(fd_); // also releases the lock
}

bool SpoolEntry::remove(QString& reason)
{
    // A file that is already gone (ENOENT) counts as removed.
    if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT) {
        reason = QStringLiteral("%1 could not be removed: %2").arg(path_, Errno());
        return false;
    }
    if (!SyncFolder(folder_)) {
        reason = QStringLiteral("the removal of %1 could not be made durable: %2").arg(path_, Errno());
        return false;
    }
    return true;
}

QByteArray Spool::Serialize(const ComposedMail& mail)
{
    // Layout: the magic line, one "from" line, one "to" line per recipient, a blank line, then the
    // wire message unchanged.
    QByteArray text = kMagic + "from " + mail.sender.toUtf8() + '\n';
    for (const QString& r : mail.recipients)
        text += "to " + r.toUtf8() + '\n';
    return text + '\n' + mail.wire;
}

bool Spool::Deserialize(const QByteArray& text, ComposedMail& mail)
{
    if (!text.startsWith(kMagic))
        return false;
    // The search starts at the magic's final newline; end is the position of the blank line that
    // separates the header lines from the wire text.
    const qsizetype end = text.indexOf("\n\n", kMagic.size() - 1);
    if (end < 0)
        return false;
    ComposedMail read;
    for (const QByteArray& line : text.mid(kMagic.size(), end - kMagic.size()).split('\n')) {
        if (line.startsWith("from "))
            read.sender = QString::fromUtf8(line.mid(5));
        else if (line.startsWith("to "))
            read.recipients.append(QString::fromUtf8(line.mid(3)));
        else
            return false;
    }
    read.wire = text.mid(end + 2);
    // A file that lacks the sender, all recipients or the message is rejected, and mail is left
    // untouched.
    if (read.sender.isEmpty() || read.recipients.isEmpty() || read.wire.isEmpty())
        return false;
    mail = read;
    return true;
}

bool Spool::prepare(QString& reason) const
{
    const QByteArray path = QFile::encodeName(folder_);
    // The folder is created owner-only (0700); an existing path is accepted only if stat shows it
    // is a folder.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        reason = QStringLiteral("the spool folder %1 could not be made: %2").arg(folder_, Errno());
        return false;
    }
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("the spool %1 is not a folder").arg(folder_);
        return false;
    }
    return true;
}

std::unique_ptr<SpoolEntry> Spool::add(const ComposedMail& mail, QString& reason) const
{
    const QString name = NewName();
    const QString temp = QDir(folder_).filePath(QStringLiteral("tmp-") + name);
    const QString final = QDir(folder_).filePath(name + QStringLiteral(".mail"));
    // O_EXCL with the random name means an existing file is never reused; mode 0600 keeps the mail
    // owner-only.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = QStringLiteral("%1 could not be written: %2").arg(temp, Errno());
        return nullptr;
    }
    // Locked before it gets the name a flush looks for, so only this process sends it.
    const bool written = ::flock(fd, LOCK_EX) == 0 && WriteAll(fd, Serialize(mail)) && ::fsync(fd) == 0
        && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(final).constData()) == 0;
    // written tells which name the file has by now: the .mail name once the rename succeeded,
    // otherwise the tmp- name, and that is the one unlinked.
    if (!written || !SyncFolder(folder_)) {
        reason = QStringLiteral("%1 could not be written: %2").arg(final, Errno());
        ::unlink(QFile::encodeName(written ? final : temp).constData());
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SpoolEntry>(folder_, final, fd);
}

QStringList Spool::waiting() const
{
    return QDir(folder_).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
}

FlushResult Spool::flush(const MailSender& send) const
{
    FlushResult result;
    bool stopped = false; // the server failed: the rest waits for the next flush
    for (const QString& name : waiting()) {
        if (stopped) {
            ++result.left;
            continue;
        }
        const QString path = QDir(folder_).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue; // sent and removed by another process meanwhile
        // entry owns fd from here on, so every continue closes the file and drops any lock taken.
        SpoolEntry entry(folder_, path, fd);
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ++result.left; // another process is sending it
            continue;
        }
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0)
            continue; // removed after it was sent, before the lock was ours
        QByteArray text;
        ComposedMail mail;
        // An unreadable file keeps only the first error message, but a send failure always
        // overwrites it.
        if (!ReadToEnd(fd, text) || !Deserialize(text, mail)) {
            if (result.error.isEmpty())
                result.error = QStringLiteral("%1 is not a readable spool file; it is left in place").arg(path);
            ++result.left;
            continue;
        }
        const MailResult sent = send(mail);
        // After the first failed send no further file is opened; the remaining names only add to
        // left, so one outage costs one attempt per flush.
        if (!sent.ok()) {
            result.error = QStringLiteral("%1 could not be sent: %2").arg(path, sent.text);
            ++result.left;
            stopped = true;
            continue;
        }
        ++result.sent;
        QString reason;
        // The mail counts as sent even if removal fails; a removal error is kept only when no
        // earlier error was recorded.
        if (!entry.remove(reason) && result.error.isEmpty())
            result.error = reason;
    }
    return result;
}

} // namespace velmora::formmail
