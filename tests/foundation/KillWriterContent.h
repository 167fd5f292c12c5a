#pragma once
// The two contents the kill-test writer saves in turn: large, distinct line lists.

#include "foundation/StoreFile.h"

namespace velmora::test {

inline constexpr int KillWriterLineCount = 60000;

inline LineList KillWriterContent(char which)
{
    LineList lines;
    lines.reserve(KillWriterLineCount);
    for (int i = 0; i < KillWriterLineCount; ++i)
        lines.append(QStringLiteral("%1-%2\x03visitor%2@example.org\x03Name %1 %2\x03" "3/9/2024 2:05:12 PM\x03")
                         .arg(QChar::fromLatin1(which)).arg(i));
    return lines;
}

} // namespace velmora::test
