#include "database/RecordLines.h"

#include "shell/RecordCodec.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace velmora {

namespace {

constexpr char Terminator = 0x03;

// Adds the spans of every line of bytes: a line ends at LF, CR LF or a lone CR.
void SplitLines(const QByteArray& bytes, std::vector<LineSpan>& spans)
{
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = lf ? lf : end;
        const char* text = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        // A lone CR inside ends a line of its own (rare: only files written elsewhere).
        while (const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(text - p)))) {
            spans.push_back({p - begin, cr - p});
            p = cr + 1;
        }
        spans.push_back({p - begin, text - p});
        p = lf ? lf + 1 : end;
    }
}

} // namespace

RecordLines::RecordLines(QByteArray bytes) : bytes_(std::move(bytes))
{
    spans_.reserve(static_cast<size_t>(bytes_.size() / 64 + 1));
    SplitLines(bytes_, spans_);
}

RecordLines RecordLines::Load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return RecordLines(file.readAll());
}

QByteArrayView RecordLines::Line(qsizetype index) const
{
    const LineSpan& span = spans_.at(static_cast<size_t>(index));
    return QByteArrayView(bytes_.constData() + span.offset, span.length);
}

QString RecordLines::BytesToText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QString RecordLines::LineText(qsizetype index) const
{
    return BytesToText(Line(index));
}

RDatabaseUnit RecordLines::Record(qsizetype index) const
{
    return DecodeRecord<RDatabaseUnit>(LineText(index));
}

RecordPieces RecordLines::SplitRecord(QByteArrayView line)
{
    RecordPieces pieces;
    QByteArrayView* const fields[] = {&pieces.id, &pieces.reserved, &pieces.email, &pieces.name, &pieces.date};
    qsizetype found = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        const char* t = static_cast<const char*>(std::memchr(p, Terminator, static_cast<size_t>(end - p)));
        if (!t)
            return {}; // text behind the last terminator
        if (found < 5)
            *fields[found] = QByteArrayView(p, t - p);
        ++found;
        p = t + 1;
    }
    if (found < 5)
        return {};
    pieces.wellFormed = true;
    return pieces;
}

RecordLines RecordLines::Subset(const std::vector<qsizetype>& indices) const
{
    RecordLines subset;
    subset.spans_.reserve(indices.size());
    qsizetype total = 0;
    for (const qsizetype i : indices) {
        subset.spans_.push_back(spans_.at(static_cast<size_t>(i)));
        total += subset.spans_.back().length;
    }
    if (total * 2 >= bytes_.size()) {
        subset.bytes_ = bytes_; // most of the file: share it
        return subset;
    }
    // A few lines keep only their own bytes, not the whole file.
    subset.bytes_.reserve(total);
    for (LineSpan& span : subset.spans_) {
        const qsizetype offset = subset.bytes_.size();
        subset.bytes_.append(bytes_.constData() + span.offset, span.length);
        span.offset = offset;
    }
    return subset;
}

void RecordLines::RemoveFlagged(const std::vector<char>& flags)
{
    size_t kept = 0;
    for (size_t i = 0; i < spans_.size(); ++i) {
        if (i >= flags.size() || !flags[i])
            spans_[kept++] = spans_[i];
    }
    spans_.resize(kept);
}

void RecordLines::Clear()
{
    bytes_.clear();
    spans_.clear();
    spans_.shrink_to_fit();
}

QByteArray RecordLines::Joined() const
{
    qsizetype total = 0;
    for (const LineSpan& span : spans_)
        total += span.length + 2;
    QByteArray out;
    out.reserve(total);
    for (const LineSpan& span : spans_) {
        out.append(bytes_.constData() + span.offset, span.length);
        out.append("\r\n", 2);
    }
    return out;
}

} // namespace velmora
