// Counted system calls of the store, with the fault seam the tests use.

#include "foundation/StoreIo.h"
#include "foundation/LargePages.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Wraps the POSIX calls that read or change store files; the changing ones return an empty text or
// the strerror cause. Each write buffer, fsync, fdatasync, truncation, rename, removal and
// WriteNewFile's creation first passes StepFails, which numbers it in stepsTaken; the StoreFaults
// functions choose which number ends the process or fails with a given errno, and reset the count.
// Opening a file to append, truncate or sync is not counted. Fd closes each descriptor on every
// return path.
std::atomic<int> stepsTaken{0};
std::atomic<int> failingStep{0};
std::atomic<int> failingError{0};
std::atomic<int> crashingStep{0};

// Counts one step; true (with errno set) when this is the step a test asked to fail.
bool StepFails()
{
    // The count rises before either check, so step 1 is the first counted call after FailStep,
    // CrashAtStep or Clear; the crash is checked first, and _exit skips destructors and buffered
    // output as a crash would.
    const int step = ++stepsTaken;
    if (crashingStep.load() != 0 && step == crashingStep.load())
        ::_exit(86);
    if (failingStep.load() != 0 && step == failingStep.load()) {
        // errno is set so the caller's Cause(errno) reports the chosen error as if the call itself
        // had failed.
        errno = failingError.load();
        return true;
    }
    return false;
}

QString Cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Owns one descriptor and closes it when it leaves scope; copying is deleted so it is closed once.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Writes every byte, continuing after a short write; false with errno set on failure.
bool WriteEvery(int fd, const char* data, qsizetype size)
{
    // The whole buffer is one counted step, however many write calls it takes.
    if (StepFails())
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero-byte write would leave size unchanged and loop for ever; it is reported as a full
        // disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool Fsync(int fd)
{
    if (StepFails())
        return false;
    return ::fsync(fd) == 0;
}

} // namespace

namespace StoreFaults {

void FailStep(int step, int error)
{
    stepsTaken = 0;
    failingError = error;
    failingStep = step;
}

void CrashAtStep(int step)
{
    stepsTaken = 0;
    crashingStep = step;
}

void Clear()
{
    stepsTaken = 0;
    crashingStep = 0;
    failingStep = 0;
    failingError = 0;
}

int Steps()
{
    return stepsTaken.load();
}

} // namespace StoreFaults

namespace StoreIo {

QString WriteNewFile(const QString& path, const QByteArray& bytes)
{
    // The creation is its own step before the open, so WriteNewFile takes three steps: create,
    // write, fsync.
    if (StepFails())
        return Cause(errno);
    // O_TRUNC: a staged file left by an earlier attempt is overwritten, not extended.
    const Fd fd(::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid())
        return Cause(errno);
    if (!WriteEvery(fd.get(), bytes.constData(), bytes.size()) || !Fsync(fd.get()))
        return Cause(errno);
    return {};
}

QString AppendAt(const QString& path, std::int64_t offset, const QByteArray& bytes)
{
    const Fd fd(::open(Native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid())
        return Cause(errno);
    // Truncating to the recorded size drops whatever an earlier attempt wrote past it: a 100-byte
    // file with 20 staged bytes is 120 bytes after one apply or two; a file shorter than offset is
    // extended with zero bytes.
    if (StepFails() || ::ftruncate(fd.get(), off_t(offset)) != 0)
        return Cause(errno);
    // ftruncate does not move the file position; the seek puts the write at offset.
    if (::lseek(fd.get(), off_t(offset), SEEK_SET) < 0)
        return Cause(errno);
    if (!WriteEvery(fd.get(), bytes.constData(), bytes.size()) || !Fsync(fd.get()))
        return Cause(errno);
    return {};
}

QString Append(const QString& path, const QByteArray& bytes, bool* created)
{
    bool made = false;
    // Opening without O_CREAT first tells whether this call makes the file; only on ENOENT is it
    // created.
    int opened = ::open(Native(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT) {
        opened = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        made = opened >= 0;
    }
    if (created)
        *created = made;
    const Fd fd(opened);
    if (!fd.valid())
        return Cause(errno);
    if (!WriteEvery(fd.get(), bytes.constData(), bytes.size()))
        return Cause(errno);
    return {};
}

QString SyncData(const QString& path)
{
    const Fd fd(::open(Native(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!fd.valid())
        return Cause(errno);
    if (StepFails() || ::fdatasync(fd.get()) != 0)
        return Cause(errno);
    return {};
}

QString AppendDurably(const QString& path, const QByteArray& bytes)
{
    // A file this call creates is only kept across a power cut once its folder entry is synced too.
    bool created = false;
    if (QString cause = Append(path, bytes, &created); !cause.isEmpty())
        return cause;
    if (QString cause = SyncData(path); !cause.isEmpty())
        return cause;
    // The folder fsync is a third counted step, taken only for a file this call created.
    if (created)
        return SyncFolder(QFileInfo(path).absolutePath());
    return {};
}

QString Rename(const QString& from, const QString& to)
{
    if (StepFails() || ::rename(Native(from).constData(), Native(to).constData()) != 0)
        return Cause(errno);
    return {};
}

QString Remove(const QString& path)
{
    if (StepFails())
        return Cause(errno);
    // A missing file is no error, so a removal that Recover repeats still succeeds.
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT)
        return Cause(errno);
    return {};
}

QString SyncFolder(const QString& folder)
{
    const Fd fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return Cause(errno);
    if (!Fsync(fd.get()))
        return Cause(errno);
    return {};
}

ReadResult ReadAll(const QString& path)
{
    ReadResult result;
    if (path.isEmpty())
        return result;
    struct stat info {};
    if (::stat(Native(path).constData(), &info) != 0) {
        const int error = errno;
        // ENOTDIR (a part of the path is a file) also counts as missing; any other stat error
        // means the file may exist but cannot be read.
        result.exists = error != ENOENT && error != ENOTDIR;
        if (result.exists)
            result.error = Cause(error);
        return result;
    }
    result.exists = true;
    if (!S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
        return result;
    }
    // O_NONBLOCK: a FIFO put in the file's place after the check must not hang the program.
    const Fd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        result.error = Cause(errno);
        return result;
    }
    struct stat opened {};
    // The type is checked again on the opened descriptor, because the entry may have been replaced
    // between stat and open.
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        result.error = QStringLiteral("it is not a regular file");
        return result;
    }
    const std::int64_t expected = opened.st_size;
    result.bytes.resize(qsizetype(expected));
    // Huge pages under a whole-file buffer of 8 MiB or more: its 4 KiB page faults were most of
    // the time of opening 100,000 waiting forms.
    AdviseLargePages(result.bytes.data(), static_cast<std::size_t>(result.bytes.size()), std::size_t(8) << 20);
    std::int64_t done = 0;
    while (done < expected) {
        const ssize_t n = ::read(fd.get(), result.bytes.data() + done, size_t(expected - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = Cause(errno);
            result.bytes.clear();
            return result;
        }
        // End of file before the expected size means the file shrank while read, e.g. "it was read
        // short (40 of 100 bytes)"; the partial bytes are cleared so no caller takes them for the
        // file.
        if (n == 0) {
            result.error = QStringLiteral("it was read short (%1 of %2 bytes)").arg(done).arg(expected);
            result.bytes.clear();
            return result;
        }
        done += n;
    }
    // A file that grew while it was read is read to its end.
    char more[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), more, sizeof more);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = Cause(errno);
            result.bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        result.bytes.append(more, n);
    }
    return result;
}

int LastByte(const QString& path, std::int64_t size)
{
    if (size <= 0)
        return -1;
    const Fd fd(::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    unsigned char byte = 0;
    // Example: size 10 reads the byte at offset 9; as unsigned char it is 0 to 255, so -1 never
    // stands for a byte.
    if (!fd.valid() || ::pread(fd.get(), &byte, 1, off_t(size - 1)) != 1)
        return -1;
    return byte;
}

std::int64_t FileSize(const QString& path, QString* cause)
{
    struct stat info {};
    if (::stat(Native(path).constData(), &info) != 0) {
        // Unlike ReadAll, ENOTDIR here gives -2 with its cause; only ENOENT means missing.
        if (errno == ENOENT)
            return -1;
        if (cause)
            *cause = Cause(errno);
        return -2;
    }
    if (!S_ISREG(info.st_mode)) {
        if (cause)
            *cause = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
        return -2;
    }
    return info.st_size;
}

} // namespace StoreIo
} // namespace velmora
