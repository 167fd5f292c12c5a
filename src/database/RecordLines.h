#pragma once
// The lines of dbmain.vdb held as the file's own bytes: one buffer and where every line starts in
// it. A million records stay one allocation plus a table of 4 bytes a line, a line is decoded only
// when it is shown or acted on, and writing the kept lines back copies their bytes unchanged.
// A line's end is found when it is asked for: every buffer a list holds has a line break (or its
// end) right after each of the list's lines.
//
// A file is read whole into one buffer with plain reads of 1 MiB (never mapped: a file that
// another program shortens while it is held must not take the program down), and each block is
// split into lines right after its read, while its bytes are still in the cache; a caller may look
// at the lines of each block then too. A search that looks at the bytes alone does not hold the
// file (see ReadWholeLines). Lines taken with Subset share the buffer or get one of their own; either
// way they never depend on the file again.
//
// Lines end at CR LF, a lone CR or a lone LF, as everywhere in the store.

#include "foundation/LineStartTable.h"
#include "foundation/RecordKinds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// Where one line stands in the buffer (without its line end).
struct LineSpan {
    qsizetype offset = 0;
    qsizetype length = 0;
};

// The five pieces of an RDatabaseUnit line, as bytes; wellFormed is false for a line that decodes
// to the cleared record (too few pieces, or text behind the last terminator).
struct RecordPieces {
    bool wellFormed = false;
    QByteArrayView id, reserved, email, name, date;
};

// A line found in a file (without its line end) and where it starts.
struct FoundLine {
    QByteArray line;
    qsizetype offset = 0;
};

class RecordLines {
public:
    RecordLines() = default;
    // Every line of the text.
    explicit RecordLines(QByteArray bytes);

    // The lines of a file; a missing file gives no lines. A file that exists but cannot be read
    // whole (a folder, FIFO or socket in its place, a failed read, a file that shrank while it was
    // read) throws StoreReadError naming the file and the cause: it is never taken as empty.
    [[nodiscard]] static RecordLines Load(const QString& path);
    // Called while a file is read: lines is the list read so far, whose lines [from, to) have just
    // become whole; expected is about how many lines the whole file has. lines is valid only
    // during the call (its buffer may move when the file grew) and must not be copied.
    using LinesTaker = std::function<void(const RecordLines& lines, qsizetype from, qsizetype to, size_t expected)>;
    // Load, with every line handed to took once, in order, in the block where its end was read.
    [[nodiscard]] static RecordLines LoadInBlocks(const QString& path, const LinesTaker& took);
    // The number of lines of a file (what Load(path).size() gives), read in blocks without
    // holding the file; the same errors as Load.
    [[nodiscard]] static qsizetype CountLines(const QString& path);
    // Hands the file's bytes to take in blocks of at most 1 MiB, in order (nothing for a missing
    // file); the same errors as Load. A block is valid only during its call.
    static void ReadBlocks(const QString& path, const std::function<void(QByteArrayView)>& take);
    // Hands the file's bytes to take in pieces of about one block that each end at a line break
    // (the last may end at the file's end instead), so no line is cut between two pieces; the
    // same errors as Load. A piece is valid only during its call.
    static void ReadWholeLines(const QString& path, const std::function<void(QByteArrayView)>& take);
    // A line of a file that starts with key, found by a byte search in blocks that stops at the
    // first such line: from position from to the end of the file, then from the start up to from.
    // Nothing for a missing file or no such line; the same errors as Load.
    [[nodiscard]] static std::optional<FoundLine> FindLineStartingWith(const QString& path,
                                                                              const QByteArray& key, qsizetype from = 0);
    // A line of a file that starts with key, looked for near position around: first at most reach
    // bytes before and after it, then in a range twice as wide each time (only the part not yet
    // looked at), until the whole file has been looked at. The first such line of the first range
    // that holds one; the same errors as Load.
    [[nodiscard]] static std::optional<FoundLine> FindLineStartingWithNear(const QString& path, const QByteArray& key,
                                                                           qsizetype around, qsizetype reach);
    // Tests only: runs after each block that Load or CountLines reads, with the bytes read so far, so a test can
    // change the file in the middle of a read. An empty function (the default) runs nothing.
    static void SetReadProbe(std::function<void(qsizetype)> probe);

    [[nodiscard]] qsizetype size() const { return static_cast<qsizetype>(Starts().size()); }
    // Any text at all is at least one line.
    [[nodiscard]] bool isEmpty() const { return starts_.empty(); }
    // The text the lines stand in.
    [[nodiscard]] QByteArrayView Bytes() const { return bytes_; }
    [[nodiscard]] QByteArrayView Line(qsizetype index) const;
    // The line as text: UTF-8 when valid, else Latin-1 (as the store reads a file).
    [[nodiscard]] QString LineText(qsizetype index) const;
    [[nodiscard]] RecordPieces Pieces(qsizetype index) const;
    // The first three pieces of a line (Id, Reserved, Email) without looking further; false when
    // the line has fewer terminators. Pieces() tells whether the line is well-formed.
    [[nodiscard]] bool LeadingPieces(qsizetype index, QByteArrayView& id, QByteArrayView& email) const;
    // The line decoded; throws ConversionError for a date that cannot be read.
    [[nodiscard]] RDatabaseUnit Record(qsizetype index) const;

    // A list of some of these lines, in the order given: sharing this buffer when it is the list's
    // own and most of it is kept, else with a buffer of its own.
    [[nodiscard]] RecordLines Subset(const std::vector<qsizetype>& indices) const;
    // Likewise for lines given by their place in Bytes(), in the order given. A span holds no CR
    // or LF; one that does not reach a line break or the end of Bytes() gets a buffer of its own.
    [[nodiscard]] RecordLines SubsetOfSpans(std::vector<LineSpan> spans) const;
    // The line of Bytes() that holds the byte at position.
    [[nodiscard]] LineSpan LineAt(qsizetype position) const { return LineAt(bytes_, position); }
    // The line of bytes that holds the byte at position.
    [[nodiscard]] static LineSpan LineAt(QByteArrayView bytes, qsizetype position);
    // Drops every line whose flag is set, in one pass.
    void RemoveFlagged(const std::vector<char>& flags);
    void Clear();
    // Where a line stands in the file it was loaded from, as a share of the file (0 at its start),
    // while this list still holds that whole file's bytes; nothing for a list of its own bytes.
    [[nodiscard]] std::optional<double> ShareOfFile(qsizetype index) const;

    // Every line followed by CR LF, as bytes.
    [[nodiscard]] QByteArray Joined() const;

    // The pieces of one record line.
    [[nodiscard]] static RecordPieces SplitRecord(QByteArrayView line);
    // Text of stored bytes: UTF-8 when valid, else Latin-1.
    [[nodiscard]] static QString BytesToText(QByteArrayView bytes);

private:
    [[nodiscard]] const LineStartTable<>& Starts() const { return starts_; }
    // The length of the line that starts at start in bytes_.
    [[nodiscard]] qsizetype LengthAt(qsizetype start) const;
    // True when span lies in bytes_ and a line break or the end of bytes_ follows it.
    [[nodiscard]] bool EndsLine(const LineSpan& span) const;
    // Adds a line to a list with a buffer of its own.
    void AppendLine(QByteArrayView line);

    QByteArray bytes_;
    LineStartTable<> starts_;
    bool wholeFile_ = false;    // bytes_ is the whole of the file Load read
};

} // namespace velmora
