/*
 * Selects records by mode: all of them, a day range, a range of positions, or an e-mail and/or
 * record ID, with the option of keeping one record per e-mail address. Search works on RecordLines
 * that are already loaded, and SearchFile works on a path. When the criteria are an ASCII e-mail
 * of two bytes or more and/or an ID, both functions scan raw bytes for candidates and split only
 * the lines found there. Other criteria split every line through Find. SearchFile keeps only the
 * found lines, and for all records without duplicates it checks addresses block by block as the
 * file loads.
 */
#include "database/DatabaseSearch.h"

#include "database/SeenEmails.h"
#include "foundation/ConversionError.h"
#include "foundation/RecordCodec.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

QLatin1String SearchModeKeyword(SearchMode mode)
{
    switch (mode) {
    case SearchMode::AllRecords: return QLatin1String("all-records");
    case SearchMode::Time: return QLatin1String("time");
    case SearchMode::Quantities: return QLatin1String("quantities");
    case SearchMode::Email: return QLatin1String("email");
    }
    // Reached only for a value outside the four modes.
    return QLatin1String("all-records");
}

namespace {

using EmailKeys::AsciiLower;
using EmailKeys::IsAscii;

// The wanted e-mail, prepared once for a scan over every record. Addresses compare trimmed and
// case-folded; an address of plain ASCII never equals one with other characters (no folding of a
// Kelvin sign into a "k"), so a plain address can be looked for in the bytes alone.
class EmailMatcher {
public:
    // Trimming, folding and the ASCII test happen once here, not once per record.
    explicit EmailMatcher(const QString& wanted)
        : key_(wanted.trimmed().toCaseFolded().toUtf8()), ascii_(IsAscii(key_))
    {
    }

    [[nodiscard]] bool Matches(QByteArrayView stored) const
    {
        const QByteArrayView trimmed = EmailKeys::Trimmed(stored);
        // An ASCII address never equals a non-ASCII one, so a mixed pair is refused before any
        // folding.
        if (IsAscii(trimmed) != ascii_)
            return false;
        if (!ascii_)
            return EmailKeys::Folded(trimmed).sliced(1) == key_;
        // For an ASCII key, case folding is plain lower-casing, so each stored byte is lowered and
        // compared in place without making a copy.
        if (trimmed.size() != key_.size())
            return false;
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            if (AsciiLower(trimmed[i]) != key_[i])
                return false;
        }
        return true;
    }

    [[nodiscard]] bool IsEmpty() const { return key_.isEmpty(); }
    [[nodiscard]] bool IsAsciiKey() const { return ascii_; }
    [[nodiscard]] const QByteArray& Key() const { return key_; }

private:
    QByteArray key_;
    bool ascii_;
};

// Reads at most maxCount digits, so the value stays below 10000. Once ok is false it stays false,
// so a single test after several reads is enough. Example: "07x" read with limits 1..2 gives 7 and
// leaves pos on the "x".
int ReadDigits(QByteArrayView text, qsizetype& pos, int minCount, int maxCount, bool& ok)
{
    int value = 0;
    int count = 0;
    while (pos < text.size() && count < maxCount && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        ++count;
    }
    ok = ok && count >= minCount;
    return value;
}

bool Expect(QByteArrayView text, qsizetype& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// True for the usual stored time "h:nn:ss", "h:nn:ss AM" or "h:nn:ss PM".
bool IsPlainTime(QByteArrayView text)
{
    qsizetype pos = 0;
    bool ok = true;
    // The hour takes one or two digits; minutes and seconds take exactly two. Example: "9:05:00
    // PM" passes because 9 lies in 1..12, while "13:05:00 PM" is refused.
    const int hour = ReadDigits(text, pos, 1, 2, ok);
    ok = ok && Expect(text, pos, ':');
    const int minute = ReadDigits(text, pos, 2, 2, ok);
    ok = ok && Expect(text, pos, ':');
    const int second = ReadDigits(text, pos, 2, 2, ok);
    if (!ok || minute > 59 || second > 59)
        return false;
    const QByteArrayView rest = text.sliced(pos);
    if (rest.isEmpty())
        return hour <= 23;
    return (rest == " AM" || rest == " PM") && hour >= 1 && hour <= 12;
}

// Handles text that the fast reading refuses. A ConversionError or an invalid result gives no day,
// so the record is left out of a time search.
std::optional<QDate> FullDay(QByteArrayView text)
{
    try {
        const QDateTime value = RecordTextToDateTime(QString::fromLatin1(text));
        if (!value.isValid())
            return std::nullopt;
        return value.date();
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

std::vector<qsizetype> AllIndices(qsizetype count)
{
    std::vector<qsizetype> found(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        found[static_cast<size_t>(i)] = i;
    return found;
}

std::vector<qsizetype> FindByTime(const RecordLines& lines, const SearchCriteria& c)
{
    std::vector<qsizetype> found;
    // Only the dates of from and until count, and both ends are included, so a record at any time
    // on the until day is found.
    const QDate from = c.from.date();
    const QDate until = c.until.date();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RecordPieces pieces = lines.Pieces(i);
        if (!pieces.wellFormed)
            continue;
        const std::optional<QDate> day = DatabaseSearch::StoredDay(pieces.date);
        if (day && *day >= from && *day <= until)
            found.push_back(i);
    }
    return found;
}

std::vector<qsizetype> FindByPosition(const RecordLines& lines, const SearchCriteria& c)
{
    // Positions count from 1 and both ends are included. Start is raised to 1, and end is kept at
    // or above start and at or below the line count. Example: with 10 lines, start 0 and end 3
    // give indices 0 to 2; start 5 and end 2 give index 4; start 12 gives nothing.
    const qsizetype start = std::max(c.startPosition, 1);
    const qsizetype end = std::min<qsizetype>(std::max<qsizetype>(c.endPosition, start), lines.size());
    std::vector<qsizetype> found;
    for (qsizetype p = start; p <= end; ++p)
        found.push_back(p - 1);
    return found;
}

std::vector<qsizetype> FindByEmailOrId(const RecordLines& lines, const SearchCriteria& c)
{
    const EmailMatcher email(c.email);
    const QByteArray id = c.recordId.trimmed().toUtf8();
    std::vector<qsizetype> found;
    // With neither an e-mail nor an ID, nothing is found rather than everything.
    if (email.IsEmpty() && id.isEmpty())
        return found;
    QByteArrayView recordId, recordEmail;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The leading pieces decide; only a match is checked for the rest of its line.
        if (!lines.LeadingPieces(i, recordId, recordEmail))
            continue;
        // A line that matches either the e-mail or the ID is found. The ID is compared exactly,
        // with no folding.
        const bool matches = (!email.IsEmpty() && email.Matches(recordEmail)) || (!id.isEmpty() && recordId == id);
        if (matches && lines.Pieces(i).wellFormed)
            found.push_back(i);
    }
    return found;
}

// The next place at or after from where key (lower case ASCII, two bytes or more) may start, or
// end: its first, middle and last bytes equal without regard to ASCII letter case (bytes far
// apart in an address rarely all match elsewhere, so few places are looked at more closely).
qsizetype NextCandidate(QByteArrayView bytes, qsizetype from, const QByteArray& key)
{
    const char* const data = bytes.data();
    const qsizetype last = bytes.size() - key.size();
    const qsizetype mid = key.size() / 2;
    const qsizetype end = key.size() - 1;
    // OR with 0x20 lowers ASCII capitals but also merges some other byte pairs. A candidate is
    // therefore only a place for KeyAt's exact test.
    const char k0 = static_cast<char>(key[0] | 0x20);
    const char km = static_cast<char>(key[mid] | 0x20);
    const char ke = static_cast<char>(key[end] | 0x20);
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i first = _mm_set1_epi8(k0);
    const __m128i middle = _mm_set1_epi8(km);
    const __m128i final = _mm_set1_epi8(ke);
    const auto at = [&](qsizetype p) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p)), fold);
    };
    // Each step tests 16 starting places, and the bound keeps the highest load, at i + end + 15,
    // inside bytes. The lowest mask bit marks the first candidate. Example: a 7-byte key over 40
    // bytes gives last 33, so this loop covers starts 0 to 31 and the byte loop covers 32 and 33.
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(at(i), first), _mm_cmpeq_epi8(at(i + end), final));
        const int mask = _mm_movemask_epi8(_mm_and_si128(both, _mm_cmpeq_epi8(at(i + mid), middle)));
        if (mask != 0)
            return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; i <= last; ++i) {
        if ((data[i] | 0x20) == k0 && (data[i + mid] | 0x20) == km && (data[i + end] | 0x20) == ke)
            return i;
    }
    // When bytes is shorter than key, last is negative and this is the result at once.
    return bytes.size();
}

bool KeyAt(QByteArrayView bytes, qsizetype at, const QByteArray& key)
{
    for (qsizetype k = 0; k < key.size(); ++k) {
        if (AsciiLower(bytes[at + k]) != key[k])
            return false;
    }
    return true;
}

// The lines of bytes holding a record with this e-mail, in order, found from the bytes alone.
std::vector<LineSpan> LinesWithEmail(QByteArrayView bytes, const EmailMatcher& email)
{
    std::vector<LineSpan> found;
    const QByteArray& key = email.Key();
    for (qsizetype at = NextCandidate(bytes, 0, key); at < bytes.size(); at = NextCandidate(bytes, at + 1, key)) {
        if (!KeyAt(bytes, at, key))
            continue;
        const LineSpan span = RecordLines::LineAt(bytes, at);
        const RecordPieces pieces = RecordLines::SplitRecord(bytes.sliced(span.offset, span.length));
        // The key can also appear inside another field or inside a longer address, so the line's
        // whole e-mail field is checked.
        if (pieces.wellFormed && email.Matches(pieces.email))
            found.push_back(span);
        // The next search starts past this line, so a line that holds the key several times is
        // added at most once.
        at = span.offset + span.length; // one look per line
    }
    return found;
}

// The lines of bytes whose record ID is id, in order.
std::vector<LineSpan> LinesWithId(QByteArrayView bytes, const QByteArray& id)
{
    std::vector<LineSpan> found;
    const QByteArray needle = id + '\x03';
    for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) {
        // A hit counts only where the needle begins a line: at offset 0, or right after CR or LF.
        if (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r')
            continue;
        const LineSpan span = RecordLines::LineAt(bytes, at);
        if (RecordLines::SplitRecord(bytes.sliced(span.offset, span.length)).wellFormed)
            found.push_back(span);
    }
    return found;
}

// Both lists in file order without repeats.
std::vector<LineSpan> Merged(const std::vector<LineSpan>& a, const std::vector<LineSpan>& b)
{
    std::vector<LineSpan> merged;
    merged.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Both inputs are in ascending offset order. On equal offsets, a is taken and b's copy is
        // dropped, so a line found by both e-mail and ID appears once.
        const bool takeA = j >= b.size() || (i < a.size() && a[i].offset <= b[j].offset);
        const LineSpan next = takeA ? a[i++] : b[j++];
        if (merged.empty() || merged.back().offset != next.offset)
            merged.push_back(next);
    }
    return merged;
}

// True when the criteria are looked for in the bytes alone: an e-mail of plain ASCII (two
// characters or more) and/or a record ID.
bool SearchesBytes(const SearchCriteria& criteria, const EmailMatcher& email, const QByteArray& id)
{
    // A one-byte or non-ASCII e-mail goes through Find instead, because NextCandidate needs a key
    // of two bytes or more.
    return criteria.mode == SearchMode::Email && (email.IsEmpty() || (email.IsAsciiKey() && email.Key().size() >= 2))
        && (!email.IsEmpty() || !id.isEmpty());
}

// The lines of bytes found by e-mail or record ID, in order without repeats.
std::vector<LineSpan> FoundSpans(QByteArrayView bytes, const EmailMatcher& email, const QByteArray& id)
{
    return Merged(email.IsEmpty() ? std::vector<LineSpan>{} : LinesWithEmail(bytes, email),
                  id.isEmpty() ? std::vector<LineSpan>{} : LinesWithId(bytes, id));
}

// Every line of the file, without the later records of an address already kept: the addresses
// of each block go into the table right after the block is read and split, while its bytes are
// still in the cache.
RecordLines AllWithoutDuplicates(const QString& path)
{
    SeenEmails seen;
    std::vector<qsizetype> kept;
    const RecordLines all = RecordLines::LoadInBlocks(
        path, [&](const RecordLines& lines, qsizetype from, qsizetype to, size_t expected) {
            // The tables grow only when expected rises above what was already reserved, not once
            // for every block.
            if (kept.capacity() < expected) {
                seen.Reserve(expected);
                kept.reserve(expected);
                AdviseLargePages(kept.data(), expected * sizeof(qsizetype));
            }
            seen.AddRange(lines, from, to, kept);
        });
    // Nothing was dropped, so the loaded lines are returned without building a subset.
    if (static_cast<qsizetype>(kept.size()) == all.size())
        return all;
    return all.Subset(kept);
}

} // namespace

std::optional<QDate> DatabaseSearch::StoredDay(QByteArrayView text)
{
    // Fast reading of "m/d/yyyy", optionally followed by one space and a plain time. Any other
    // text goes to FullDay.
    qsizetype pos = 0;
    bool ok = true;
    const int month = ReadDigits(text, pos, 1, 2, ok);
    ok = ok && Expect(text, pos, '/');
    const int day = ReadDigits(text, pos, 1, 2, ok);
    ok = ok && Expect(text, pos, '/');
    const int year = ReadDigits(text, pos, 4, 4, ok);
    const QDate date(year, month, day);
    if (!ok || !date.isValid() || year < 1)
        return FullDay(text);
    // A bare date gives its day, except the one date tested here, which gives no day and so is
    // never found by time.
    if (pos == text.size())
        return year == 1899 && month == 12 && day == 30 ? std::nullopt : std::optional<QDate>(date);
    if (text[pos] == ' ' && IsPlainTime(text.sliced(pos + 1)))
        return date;
    return FullDay(text);
}

bool DatabaseSearch::SameEmail(QByteArrayView stored, const QString& wanted)
{
    return EmailMatcher(wanted).Matches(stored);
}

QByteArray DatabaseSearch::EmailKey(QByteArrayView stored)
{
    const QByteArrayView trimmed = EmailKeys::Trimmed(stored);
    // Non-ASCII addresses take the Folded form, while ASCII ones are lowered byte by byte, the
    // same as EmailMatcher's key.
    if (!IsAscii(trimmed))
        return EmailKeys::Folded(trimmed);
    QByteArray key(trimmed.data(), trimmed.size());
    for (char& c : key)
        c = AsciiLower(c);
    return key;
}

std::vector<qsizetype> DatabaseSearch::Find(const RecordLines& lines, const SearchCriteria& criteria)
{
    switch (criteria.mode) {
    case SearchMode::AllRecords: return AllIndices(lines.size());
    case SearchMode::Time: return FindByTime(lines, criteria);
    case SearchMode::Quantities: return FindByPosition(lines, criteria);
    case SearchMode::Email: return FindByEmailOrId(lines, criteria);
    }
    return {};
}

RecordLines DatabaseSearch::Search(const RecordLines& lines, const SearchCriteria& criteria)
{
    const EmailMatcher email(criteria.email);
    const QByteArray id = criteria.recordId.trimmed().toUtf8();
    if (SearchesBytes(criteria, email, id))
        return FirstOfEachEmail(lines.SubsetOfSpans(FoundSpans(lines.Bytes(), email, id)), criteria.avoidDuplicates);
    // Duplicates are removed among the found lines only, so an address that appears outside the
    // criteria never hides a found record.
    std::vector<qsizetype> indices = Find(lines, criteria);
    if (criteria.avoidDuplicates)
        indices = WithoutDuplicateEmails(lines, indices);
    return lines.Subset(indices);
}

RecordLines DatabaseSearch::SearchFile(const QString& path, const SearchCriteria& criteria)
{
    const EmailMatcher email(criteria.email);
    const QByteArray id = criteria.recordId.trimmed().toUtf8();
    if (criteria.mode == SearchMode::AllRecords && criteria.avoidDuplicates)
        return AllWithoutDuplicates(path);
    if (!SearchesBytes(criteria, email, id))
        return Search(RecordLines::Load(path), criteria);
    QByteArray found; // the found lines, each followed by LF
    // Each piece that ReadWholeLines passes is searched on its own, and only the found lines are
    // copied. Each copied line is closed by LF so that RecordLines can split them again.
    RecordLines::ReadWholeLines(path, [&](QByteArrayView lines) {
        for (const LineSpan& span : FoundSpans(lines, email, id)) {
            found.append(lines.data() + span.offset, span.length);
            found.append('\n');
        }
    });
    return FirstOfEachEmail(RecordLines(std::move(found)), criteria.avoidDuplicates);
}

RecordLines DatabaseSearch::FirstOfEachEmail(RecordLines found, bool avoidDuplicates)
{
    if (!avoidDuplicates)
        return found;
    std::vector<qsizetype> all(static_cast<size_t>(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        all[static_cast<size_t>(i)] = i;
    return found.Subset(WithoutDuplicateEmails(found, all));
}

std::vector<qsizetype> DatabaseSearch::WithoutDuplicateEmails(const RecordLines& lines, const std::vector<qsizetype>& found)
{
    // SeenEmails is sized for the number of found lines, and AddIndices appends the indices it
    // keeps to kept.
    SeenEmails seen(found.size());
    std::vector<qsizetype> kept;
    kept.reserve(found.size());
    seen.AddIndices(lines, found, kept);
    return kept;
}

} // namespace velmora
