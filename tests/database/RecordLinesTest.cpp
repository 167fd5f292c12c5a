// The line table of RecordLines: lines found 64 bytes at a time (a CR LF or a lone CR on the border
// of two such pieces, a last line without an end, a line far longer than a piece), lists of some
// of the lines (apart, repeated, reversed, sharing the buffer or with one of their own), and the
// packed start positions of the table beyond the range of their low part.
#include "database/LineStartTable.h"
#include "database/RecordLines.h"

#include <gtest/gtest.h>

#include <QList>

#include <numeric>

namespace velmora::test {
namespace {

// The lines of a text one byte at a time: a line ends at LF, CR LF or a lone CR.
QList<QByteArray> LinesOneByOne(const QByteArray& text)
{
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            open = true;
            continue;
        }
        lines.append(line);
        line.clear();
        open = false;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (open)
        lines.append(line);
    return lines;
}

QList<QByteArray> LinesOf(const RecordLines& lines)
{
    QList<QByteArray> out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out.append(lines.Line(i).toByteArray());
    return out;
}

QByteArray Repeated(char c, qsizetype n)
{
    return QByteArray(n, c);
}

struct TextCase {
    const char* name;
    QByteArray text;
};

std::vector<TextCase> EdgeTexts()
{
    return {
        {"empty", ""},
        {"one line without an end", "abc"},
        {"only a break", "\r\n"},
        {"empty lines of each end", "\n\r\n\r\r\n\n"},
        {"CR LF cut by the 64-byte border", Repeated('a', 63) + "\r\nb"},
        {"lone CR on the border", Repeated('a', 63) + "\rb\r"},
        {"LF first after the border", Repeated('a', 64) + "\nb"},
        {"CR then CR LF across the border", Repeated('a', 62) + "\r\r\nb\r\n"},
        {"last line without an end on a border", Repeated('a', 60) + "\r\n" + Repeated('b', 66)},
        {"a line of many pieces", Repeated('x', 100000) + "\r\n" + Repeated('y', 999) + "\rz"},
        {"a break in every byte", QByteArray("\r\n\n\r").repeated(40)},
    };
}

TEST(RecordLinesTest, LinesAgreeWithAByteByByteSplit)
{
    for (const TextCase& c : EdgeTexts()) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> expected = LinesOneByOne(c.text);
        const RecordLines lines(c.text);
        EXPECT_EQ(LinesOf(lines), expected);
        EXPECT_EQ(lines.isEmpty(), expected.isEmpty());
        QByteArray joined;
        for (const QByteArray& line : expected)
            joined += line + "\r\n";
        EXPECT_EQ(lines.Joined(), joined);
    }
}

// Some lines of a list, in a given order: taken apart, repeated and reversed, from a list that
// shares its buffer (most bytes kept) and from one with a buffer of its own (a few kept), and a
// list made of a list's subset again.
TEST(RecordLinesTest, SubsetsHoldExactlyTheChosenLines)
{
    const QByteArray text = "first\r\n" + Repeated('L', 5000) + "\n\rmid\rlast";
    const RecordLines lines(text);
    const QList<QByteArray> all = LinesOneByOne(text);
    ASSERT_EQ(lines.size(), all.size());
    const std::vector<std::vector<qsizetype>> choices = {
        {0, 2, 4},          // apart, the long line left out: a buffer of its own
        {4, 1, 1, 0},       // the long line repeated and reversed: shares the buffer
        {1},                // only the long line
        {4},                // only the last line, which has no end
        {},
    };
    for (const std::vector<qsizetype>& chosen : choices) {
        SCOPED_TRACE(::testing::PrintToString(chosen));
        QList<QByteArray> expected;
        for (const qsizetype i : chosen)
            expected.append(all[i]);
        const RecordLines subset = lines.Subset(chosen);
        EXPECT_EQ(LinesOf(subset), expected);
        if (!chosen.empty()) {
            // Every second line of the subset again, then the first one dropped.
            std::vector<qsizetype> again;
            QList<QByteArray> expectedAgain;
            for (qsizetype k = 0; k < subset.size(); k += 2) {
                again.push_back(k);
                expectedAgain.append(expected[k]);
            }
            RecordLines twice = subset.Subset(again);
            EXPECT_EQ(LinesOf(twice), expectedAgain);
            std::vector<char> flags(again.size(), 0);
            flags[0] = 1;
            twice.RemoveFlagged(flags);
            expectedAgain.removeFirst();
            EXPECT_EQ(LinesOf(twice), expectedAgain);
        }
    }
}

// Lines given by their place in the bytes: whole lines share or copy as their size says; a piece
// of a line (not reaching its end) is kept as that piece.
TEST(RecordLinesTest, SubsetOfSpansKeepsWholeLinesAndPiecesAlike)
{
    const QByteArray text = "alpha\r\n" + Repeated('B', 300) + "\ngamma";
    const RecordLines lines(text);
    const struct {
        const char* name;
        std::vector<LineSpan> spans;
    } cases[] = {
        {"whole lines, few bytes", {{0, 5}, {text.size() - 5, 5}}},
        {"whole lines, most bytes", {{7, 300}, {0, 5}}},
        {"pieces of lines", {{7, 250}, {1, 3}, {text.size() - 5, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> expected;
        for (const LineSpan& span : c.spans)
            expected.append(text.mid(span.offset, span.length));
        EXPECT_EQ(LinesOf(lines.SubsetOfSpans(c.spans)), expected);
    }
}

// The table with a low part of 8 bits, so positions past 255 take the runs of high parts: in file
// order, in any order, after lines are dropped.
TEST(RecordLinesTest, StartTableKeepsPositionsBeyondItsLowPart)
{
    const std::vector<std::vector<qsizetype>> orders = {
        {0, 5, 255, 256, 300, 511, 512, 70000, 70001},
        {70000, 3, 1000, 1000, 2, 256, 255, 512, 0},
        {10, 20, 30},
    };
    for (const std::vector<qsizetype>& positions : orders) {
        SCOPED_TRACE(::testing::PrintToString(positions));
        LineStartTable<std::uint8_t> table;
        for (const qsizetype p : positions)
            table.push_back(p);
        ASSERT_EQ(table.size(), positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(table.at(i), positions[i]);
        EXPECT_THROW((void)table.at(positions.size()), std::out_of_range);

        // Drop every line at an odd index, and the first.
        table.RemoveIf([](size_t i) { return i == 0 || i % 2 == 1; });
        std::vector<qsizetype> kept;
        for (size_t i = 2; i < positions.size(); i += 2)
            kept.push_back(positions[i]);
        ASSERT_EQ(table.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(table[i], kept[i]);
        table.push_back(100000);
        EXPECT_EQ(table[table.size() - 1], 100000);
    }
}

} // namespace
} // namespace velmora::test
