// The line table of RecordLines: lines found 64 bytes at a time (a CR LF or a lone CR on the border
// of two such pieces, a last line without an end, a line far longer than a piece), lists of some
// of the lines (apart, repeated, reversed, sharing the buffer or with one of their own), and the
// packed start positions of the table beyond the range of their low part. Files read in blocks:
// every line handed once while the file is read (a line or a CR LF cut by a block border, a file
// that grows during the read), and a line start looked for in ranges widening around a place.
#include "foundation/LineStartTable.h"
#include "database/RecordLines.h"
#include "foundation/StoreError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>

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

constexpr qsizetype Block = qsizetype(1) << 20; // what one read of a store file takes

void PutFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode how = QIODevice::Truncate)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | how));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The lines handed while a file is read, checked to come in order, each once, as ranges that
// follow each other; calls counts the hand-overs.
struct HandedLines {
    QList<QByteArray> lines;
    int calls = 0;
    qsizetype firstCallEnd = -1; // the end of the first range handed

    RecordLines::LinesTaker Taker()
    {
        return [this](const RecordLines& read, qsizetype from, qsizetype to, size_t expected) {
            EXPECT_EQ(from, lines.size());
            EXPECT_LT(from, to);
            EXPECT_LE(to, read.size());
            EXPECT_GT(expected, 0U);
            if (calls++ == 0)
                firstCallEnd = to;
            for (qsizetype i = from; i < to; ++i)
                lines.append(read.Line(i).toByteArray());
        };
    }
};

// Lines whose ends fall on the border between two reads, and a file that grows while it is read.
TEST(RecordLinesTest, LoadingInBlocksHandsEveryLineOnceAsItIsRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dbmain.vdb"));
    const QByteArray tail = QByteArray("x\r\ny\rz\n").repeated(1000) + "last";
    const std::vector<TextCase> texts = {
        {"empty", ""},
        {"a line across the border", Repeated('a', Block - 10) + "\r\n" + Repeated('b', 30) + "\r\n" + tail},
        {"CR LF cut by the border", Repeated('a', Block - 1) + "\r\nb\r\n" + tail},
        {"lone CR ends a block", Repeated('a', Block - 1) + "\rb" + tail},
        {"LF first in a block", Repeated('a', Block) + "\nb" + tail},
        {"CR then CR LF across the border", Repeated('a', Block - 2) + "\r\r\nb" + tail},
        {"a line over three blocks", "c\r\n" + Repeated('x', 2 * Block + 5) + "\ny"},
        {"the last line without an end in a block of its own", Repeated('a', Block - 2) + "\r\n" + "end"},
        {"a break as the last byte", Repeated('a', Block + 7) + "\r"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        PutFile(path, c.text);
        HandedLines handed;
        const RecordLines loaded = RecordLines::LoadInBlocks(path, handed.Taker());
        const QList<QByteArray> expected = LinesOneByOne(c.text);
        EXPECT_EQ(handed.lines, expected);
        EXPECT_EQ(LinesOf(loaded), expected);
        EXPECT_EQ(loaded.ShareOfFile(0), expected.isEmpty() ? std::nullopt : std::optional(0.0));
        if (c.text.size() > 2 * Block && expected.size() > 2) {
            EXPECT_LT(handed.firstCallEnd, expected.size()) << "lines are handed before the file is read whole";
        }
    }

    // The file grows after the first read: the line without an end goes on, more lines follow,
    // and the buffer moves; every line is still handed once and whole.
    const QByteArray start = Repeated('a', Block + 100) + "\r\nopen";
    const QByteArray more = "ed\r\n" + QByteArray("grown\n").repeated(400000);
    PutFile(path, start);
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (done == Block)
            PutFile(path, more, QIODevice::Append);
    });
    HandedLines handed;
    const RecordLines grown = RecordLines::LoadInBlocks(path, handed.Taker());
    RecordLines::SetReadProbe({});
    EXPECT_EQ(handed.lines, LinesOneByOne(start + more));
    EXPECT_EQ(grown.Joined(), RecordLines(start + more).Joined());

    // The file shrinks after the first read: no list, the error says so.
    PutFile(path, start);
    RecordLines::SetReadProbe([&](qsizetype done) {
        if (done == Block)
            PutFile(path, "short");
    });
    EXPECT_THROW((void)RecordLines::LoadInBlocks(path, HandedLines().Taker()), StoreReadError);
    RecordLines::SetReadProbe({});
}

// A line starting with a key, looked for around a place: a near line wins over a far one on either
// side, a line anywhere in the file is found as the range widens, a key or a line cut by a block
// border or by the edge of a range is found whole, and a key inside a line is no line start.
TEST(RecordLinesTest, LinesStartingWithAKeyAreFoundNearAPlaceFirst)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("submperm.vdb"));
    // Filler lines of 100 bytes, with lines of the key put in at chosen places.
    const auto file = [](qsizetype size, const std::vector<std::pair<qsizetype, QByteArray>>& put) {
        QByteArray text = QByteArray(Repeated('f', 98) + "\r\n").repeated(size / 100 + 1).left(size);
        for (const auto& [at, line] : put)
            text.replace(at, line.size(), line);
        return text;
    };
    const QByteArray key = "id7\x03";
    const QByteArray near = "\nid7\x03near\r\n";
    const QByteArray far = "\nid7\x03" "far\r\n";
    constexpr qsizetype Reach = 4096;
    const struct {
        const char* name;
        QByteArray text;
        qsizetype around;
        std::optional<qsizetype> found; // where the found line starts
    } cases[] = {
        {"just after the place", file(8 * Block, {{3 * Block + 100, near}, {3 * Block + 3 * Reach, far}}), 3 * Block,
         3 * Block + 101},
        {"just after the place, a farther one before", file(8 * Block, {{Block, far}, {3 * Block + 100, near}}), 3 * Block,
         3 * Block + 101},
        {"just before the place, a farther one after", file(8 * Block, {{3 * Block - 300, near}, {3 * Block + 2 * Reach, far}}),
         3 * Block, 3 * Block - 299},
        {"only at the file's start", file(8 * Block, {}).replace(0, 4, key), 8 * Block - 10, 0},
        {"only at the file's end", file(4 * Block, {{4 * Block - near.size(), near}}), 0, 4 * Block - near.size() + 1},
        {"key cut by the border of two reads", file(3 * Block, {{2 * Block - 4, near}}), 0, 2 * Block - 3},
        {"key across the place", file(4 * Block, {{3 * Block - 3, near}}), 3 * Block, 3 * Block - 2},
        {"line over two blocks", file(3 * Block, {{Block - 500, "\nid7\x03" + Repeated('L', Block) + "\r"}}), Block,
         Block - 499},
        {"key at the edge of the first range", file(Block, {{Block / 2 - Reach - 2, near}}), Block / 2,
         Block / 2 - Reach - 1},
        {"a line starting right at the place", file(Block, {{5000 - 1, near}}), 5000, 5000},
        {"a key inside a line only", file(2 * Block, {{Block, "fid7\x03"}}), Block, std::nullopt},
        {"a place past the file's end", file(Block, {{200, near}}), 10 * Block, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(path, c.text);
        const std::optional<FoundLine> found = RecordLines::FindLineStartingWithNear(path, key, c.around, Reach);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->offset, *c.found);
        const LineSpan line = RecordLines::LineAt(c.text, found->offset);
        EXPECT_EQ(line.offset, found->offset) << "a line start";
        EXPECT_EQ(found->line, c.text.mid(line.offset, line.length));
    }
    QFile::remove(path);
    EXPECT_EQ(RecordLines::FindLineStartingWithNear(path, key, 0, Reach), std::nullopt) << "missing file";
}

} // namespace
} // namespace velmora::test
