#pragma once
// How many submissions each client address made in the last hour: a small state file in the
// spool folder, read and rewritten under an exclusive lock (flock), so concurrent requests count
// right. The file keeps at most kRateLimitLines entries (the newest), so it stays small whatever
// the number of addresses.

#include <QByteArray>
#include <QString>

namespace velmora::formmail {

inline constexpr int kRateLimitLines = 5000;

enum class RateVerdict { Allowed, Refused, Failed };

// Counts one submission of address at time now (seconds since the epoch) unless the address
// already made limit submissions within the hour before now. Failed (with reason) when the state
// file cannot be used. The file keeps at most maxLines entries.
[[nodiscard]] RateVerdict CountSubmission(const QString& stateFile, const QByteArray& address, int limit, qint64 now,
                                          QString& reason, int maxLines = kRateLimitLines);

// The address as it is kept: REMOTE_ADDR when it looks like an IPv4 or IPv6 address, "unknown"
// otherwise.
[[nodiscard]] QByteArray ClientKey(const QByteArray& remoteAddr);

} // namespace velmora::formmail
