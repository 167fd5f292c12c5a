// Stored text of integer and date-time fields: decimal integers, and the fixed,
// locale-independent date-time form "m/d/yyyy[ h:nn:ss AM|PM]" (24-hour time also read).

#include "foundation/RecordCodec.h"

#include <algorithm>

namespace velmora {
namespace {

// The date the files of the original platform use for "no date".
constexpr int ZeroYear = 1899, ZeroMonth = 12, ZeroDay = 30;
// Error messages quote at most the first 40 characters of the rejected text and add "..." when it
// was longer.
constexpr qsizetype MaxQuotedLength = 40;

// Builds the message and throws ConversionError. It never returns, so each Fail call below ends
// the parse.
[[noreturn]] void Fail(QStringView text, const char* what)
{
    QString shown = text.left(MaxQuotedLength).toString();
    if (text.size() > MaxQuotedLength)
        shown += QStringLiteral("...");
    throw ConversionError(QStringLiteral("'%1' is not a valid %2").arg(shown, QLatin1String(what)).toStdString());
}

// Reads between minDigits and maxDigits decimal digits at pos.
bool ReadNumber(QStringView s, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    // Reads at most maxDigits digits. It fails when fewer than minDigits were read or when another
    // digit follows, so "12345" as a four-digit year is rejected rather than split. At most four
    // digits are read, so value cannot overflow.
    value = 0;
    int digits = 0;
    while (pos < s.size() && digits < maxDigits && s[pos] >= u'0' && s[pos] <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits && (pos >= s.size() || !(s[pos] >= u'0' && s[pos] <= u'9'));
}

// Moves pos past c only when c is there; otherwise pos is left unchanged for the caller's failure
// path.
bool ReadChar(QStringView s, qsizetype& pos, char16_t c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The hour of the remaining text " AM" / " PM" (or nothing for a 24-hour time); -1 if invalid.
int ApplyDayHalf(QStringView rest, int hour)
{
    // No suffix means a 24-hour time, which allows hours 0 to 23.
    if (rest.isEmpty())
        return hour <= 23 ? hour : -1;
    // The 12-hour form must be exactly a blank plus a two-letter half with hour 1 to 12, so
    // trailing text or "0:15:00 AM" fails.
    if (rest.size() != 3 || rest[0] != u' ' || hour < 1 || hour > 12)
        return -1;
    const QStringView half = rest.sliced(1);
    // 12 AM maps to hour 0 and 12 PM stays 12; otherwise PM adds 12, so "3:00:00 PM" gives 15.
    if (half.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0)
        return hour == 12 ? 0 : hour;
    if (half.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
        return hour == 12 ? 12 : hour + 12;
    return -1;
}

// pos is taken by value, so the caller's position is not moved. Any mismatch, or an out-of-range
// minute or second such as 60 that QTime rejects, gives an invalid QTime.
QTime ReadTime(QStringView s, qsizetype pos)
{
    int hour = 0, minute = 0, second = 0;
    if (!ReadNumber(s, pos, 1, 2, hour) || !ReadChar(s, pos, u':')
        || !ReadNumber(s, pos, 2, 2, minute) || !ReadChar(s, pos, u':')
        || !ReadNumber(s, pos, 2, 2, second))
        return {};
    hour = ApplyDayHalf(s.sliced(pos), hour);
    return hour < 0 ? QTime() : QTime(hour, minute, second);
}

// Writes the value zero-padded, for 0 to 59 here: 5 becomes "05".
void AppendTwoDigits(QString& out, int value)
{
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

} // namespace

// The digit check rejects "+5", " 5", "5 " and a lone "-" before toInt runs. toInt then rejects
// values beyond int, such as "3000000000".
int RecordTextToInteger(QStringView text)
{
    // An optional minus and decimal digits, nothing else: no plus sign, no blanks.
    const QStringView digits = (!text.isEmpty() && text[0] == u'-') ? text.sliced(1) : text;
    bool ok = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int value = ok ? text.toInt(&ok, 10) : 0;
    if (!ok)
        Fail(text, "integer value");
    return value;
}

QString DateTimeToRecordText(const QDateTime& value)
{
    // A null date-time, or a year outside 1 to 9999 that the four-digit year field cannot hold, is
    // written as the zero date.
    const QDate date = value.isValid() ? value.date() : QDate();
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QStringLiteral("%1/%2/%3").arg(ZeroMonth).arg(ZeroDay).arg(ZeroYear);
    // Month and day are not padded, but the year is padded to four digits: 7 March 2024 becomes
    // "3/7/2024", and year 42 becomes "0042" so that the reader's exactly-four-digit rule accepts
    // it.
    QString out = QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QChar(u'0'));
    const QTime time = value.time();
    // Exact midnight writes the date alone, which reads back as midnight. Milliseconds are
    // ignored, so 00:00:00.500 is also written as the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return out;
    // Hour 0 is written as 12 AM and hour 13 as 1 PM, so 13:05:09 becomes "1:05:09 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    out += QChar(u' ') + QString::number(hour12) + QChar(u':');
    AppendTwoDigits(out, time.minute());
    out += QChar(u':');
    AppendTwoDigits(out, time.second());
    out += time.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return out;
}

QDateTime RecordTextToDateTime(QStringView text)
{
    qsizetype pos = 0;
    int month = 0, day = 0, year = 0;
    if (!ReadNumber(text, pos, 1, 2, month) || !ReadChar(text, pos, u'/')
        || !ReadNumber(text, pos, 1, 2, day) || !ReadChar(text, pos, u'/')
        || !ReadNumber(text, pos, 4, 4, year))
        Fail(text, "date and time");
    const QDate date(year, month, day);
    // QDate rejects impossible days such as "2/30/2024". The year check also rejects "0000".
    if (!date.isValid() || year < 1)
        Fail(text, "date and time");
    // The date alone gives midnight, except the zero date, which gives an invalid QDateTime.
    if (pos == text.size()) {
        if (year == ZeroYear && month == ZeroMonth && day == ZeroDay)
            return {};
        return QDateTime(date, QTime(0, 0));
    }
    // Exactly one blank must separate the date from the time.
    if (!ReadChar(text, pos, u' '))
        Fail(text, "date and time");
    const QTime time = ReadTime(text, pos);
    if (!time.isValid())
        Fail(text, "date and time");
    QDateTime result(date, time);
    // This fails when Qt reports the combined local date-time as invalid.
    if (!result.isValid())
        Fail(text, "date and time");
    return result;
}

} // namespace velmora
