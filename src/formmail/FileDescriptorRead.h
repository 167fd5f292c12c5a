#pragma once
// Reading an open file to its end, for the handler's spool and rate-limit files (opened and locked
// by their owners, so the reading works on the descriptor they hold).

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace velmora::formmail {

// Replaces out with the rest of the file; false (errno set) on a read error.
inline bool ReadToEnd(int fd, QByteArray& out)
{
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, n);
    }
}

} // namespace velmora::formmail
