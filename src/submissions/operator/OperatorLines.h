#pragma once
// The lines of submtemp.vdb held as the file's own bytes: one buffer and a table of where each
// line starts. Opening a profile with 100,000 waiting forms reads the file once and turns no line
// into text; a line is decoded when it is shown or acted on, and a row of the list needs only
// the pieces it shows.
//
// Every line reads as LoadLineList reads it: lines end at CR LF, a lone CR or a lone LF; the file
// is UTF-8 when all of it is (a leading byte order mark and an unfinished character at its very
// end are no part of any line), else Latin-1, so no byte is lost. Lines added or changed in
// memory are held as UTF-8, each followed by CR LF, which is what the store writes; a record line
// holds no CR or LF of its own.
//
// Copies share the buffer. A command copies the list, changes the copy, commits it and only then
// puts it in the state; each change rebuilds the copy's buffer once (appends grow it in place),
// so a command that changes many lines does so in one call (ReplaceMany, Without).

#include "foundation/LineStartTable.h"
#include "foundation/StoreFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <initializer_list>
#include <iterator>
#include <map>
#include <vector>

namespace velmora {

// The pieces of one record line (the text before each 0x03 terminator), as bytes of the line.
using LinePieces = QVarLengthArray<QByteArrayView, 16>;

// Where pieces stand in a waiting form's line (RMailUnitIn), and how many a whole one has.
namespace SubmissionPiece {
inline constexpr qsizetype Email = 3;
inline constexpr qsizetype Name = 4;
inline constexpr qsizetype Replied = 9;
inline constexpr qsizetype Count = 11;
} // namespace SubmissionPiece

class OperatorLines {
public:
    // Walks the lines as text.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;

        const_iterator() = default;
        const_iterator(const OperatorLines* lines, qsizetype index) : lines_(lines), index_(index) {}
        QString operator*() const { return lines_->at(index_); }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const OperatorLines* lines_ = nullptr;
        qsizetype index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = QString;

    OperatorLines() = default;
    OperatorLines(const LineList& lines); // NOLINT(google-explicit-constructor): a command's new list
    OperatorLines(std::initializer_list<QString> lines);

    // The lines of a file; a missing file gives none. A file that exists but cannot be read whole
    // throws StoreReadError naming it (never an empty list).
    [[nodiscard]] static OperatorLines Load(const QString& path);
    // The lines of the text of a file.
    [[nodiscard]] static OperatorLines FromFileBytes(QByteArray bytes);

    [[nodiscard]] qsizetype size() const { return qsizetype(starts_.size()); }
    [[nodiscard]] qsizetype count() const { return size(); }
    [[nodiscard]] bool isEmpty() const { return starts_.empty(); }

    // The line as text; throws std::out_of_range for an index outside the list.
    [[nodiscard]] QString at(qsizetype index) const;
    [[nodiscard]] QString operator[](qsizetype index) const { return at(index); }
    [[nodiscard]] QString first() const { return at(0); }
    // The bytes of a line (without its line end) and the text of bytes of this list.
    [[nodiscard]] QByteArrayView LineBytes(qsizetype index) const;
    [[nodiscard]] QString Text(QByteArrayView bytes) const;
    // The text of a piece as the record codec gives it: every 0x04 as CR LF.
    [[nodiscard]] QString PieceText(QByteArrayView piece) const;
    // The pieces of a line, or false when the codec reads it as the cleared record (text behind
    // the last terminator, or fewer than minPieces pieces).
    [[nodiscard]] bool Pieces(qsizetype index, qsizetype minPieces, LinePieces& pieces) const;
    // The text before the first 0x03 of a line; empty when it has none.
    [[nodiscard]] QString Key(qsizetype index) const;

    [[nodiscard]] LineList ToLineList() const;
    operator LineList() const { return ToLineList(); } // NOLINT(google-explicit-constructor)
    [[nodiscard]] LineList mid(qsizetype position, qsizetype length = -1) const;
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

    void append(const QString& line);
    void append(const LineList& lines);
    void insert(qsizetype index, const QString& line);
    void Replace(qsizetype index, const QString& line);
    // Every line of the map (index to its new text) replaced, in one pass.
    void ReplaceMany(const std::map<qsizetype, QString>& lines);
    // The lines whose flag is not set (a missing flag counts as not set), in order.
    [[nodiscard]] OperatorLines Without(const std::vector<char>& removed) const;
    void reserve(qsizetype) {}
    void clear() { *this = OperatorLines(); }

    // What the store writes for the list: every line followed by CR LF, as UTF-8.
    [[nodiscard]] QByteArray Joined() const;

    friend bool operator==(const OperatorLines& a, const OperatorLines& b);
    friend bool operator==(const OperatorLines& a, const LineList& b);

private:
    // A line (UTF-8 bytes) for a list being built.
    void Add(QByteArrayView utf8);
    // The line's bytes as UTF-8.
    [[nodiscard]] QByteArray Utf8At(qsizetype index) const;
    // A new list of the lines fill hands to its builder (UTF-8).
    template <class Fill>
    static OperatorLines Build(qsizetype bytesHint, Fill&& fill);
    // Makes the buffer the canonical form (UTF-8, CR LF after every line, nothing else).
    void MakeCanonical();

    QByteArray bytes_;
    LineStartTable<> starts_;
    qsizetype textEnd_ = 0;  // bytes from here on are no part of any line
    bool latin1_ = false;    // the file was not UTF-8
    bool canonical_ = true;  // bytes_ is exactly every line followed by CR LF, in UTF-8
};

} // namespace velmora
