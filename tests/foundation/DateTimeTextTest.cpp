// Stored date-time text: the fixed "m/d/yyyy h:nn:ss AM/PM" form, 24-hour and date-only reading,
// and the zero date that stands for "no date".

#include "QtPrinters.h"
#include "foundation/RecordCodec.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Builds a local date-time from its parts. Omitted time parts are zero, so At(2024, 3, 9) is
// midnight, which the writer gives as the date alone.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

struct WrittenCase {
    const char* name;
    QDateTime value;
    const char* text;
};

// Each case is written and must then read back equal. Year 987 is padded to four digits. The null
// value is written as 12/30/1899 and that text reads back as null.
const WrittenCase writtenCases[] = {
    {"Afternoon", At(2024, 3, 9, 14, 5, 12), "3/9/2024 2:05:12 PM"},
    {"Midnight", At(2024, 3, 9), "3/9/2024"},
    {"HalfPastMidnight", At(2024, 3, 9, 0, 30, 0), "3/9/2024 12:30:00 AM"},
    {"OneSecondPastMidnight", At(2024, 3, 9, 0, 0, 1), "3/9/2024 12:00:01 AM"},
    {"Noon", At(2024, 12, 31, 12, 0, 0), "12/31/2024 12:00:00 PM"},
    {"Morning", At(2001, 10, 15, 9, 7, 5), "10/15/2001 9:07:05 AM"},
    {"LastSecond", At(2023, 12, 31, 23, 59, 59), "12/31/2023 11:59:59 PM"},
    {"EarlyYear", At(987, 1, 2, 3, 4, 5), "1/2/0987 3:04:05 AM"},
    {"Null", QDateTime(), "12/30/1899"},
};

class DateTimeWrittenTest : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(DateTimeWrittenTest, WritesFixedFormAndReadsItBack)
{
    const QString text = DateTimeToRecordText(GetParam().value);
    EXPECT_EQ(text, QString::fromLatin1(GetParam().text));
    EXPECT_EQ(RecordTextToDateTime(text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, DateTimeWrittenTest, ::testing::ValuesIn(writtenCases),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    const char* text;
    QDateTime value;
};

// These forms are only read, never written. The zero date with a time is a real date-time, unlike
// the bare zero date, which reads as null.
const ReadCase readCases[] = {
    {"TwentyFourHour", "3/9/2024 14:05:12", At(2024, 3, 9, 14, 5, 12)},
    {"TwentyFourHourMidnight", "3/9/2024 0:00:00", At(2024, 3, 9)},
    {"LeadingZeros", "03/09/2024 09:05:12", At(2024, 3, 9, 9, 5, 12)},
    {"LowerCasePm", "3/9/2024 2:05:12 pm", At(2024, 3, 9, 14, 5, 12)},
    {"TwelveAm", "3/9/2024 12:15:00 AM", At(2024, 3, 9, 0, 15, 0)},
    {"DateOnly", "2/29/2024", At(2024, 2, 29)},
    {"ZeroDateWithTime", "12/30/1899 1:00:00 AM", At(1899, 12, 30, 1, 0, 0)},
};

class DateTimeReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DateTimeReadTest, ReadsAcceptedForms)
{
    EXPECT_EQ(RecordTextToDateTime(QString::fromLatin1(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Forms, DateTimeReadTest, ::testing::ValuesIn(readCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTimeTextTest, EverySecondOfTheDayRoundTripsThroughTheTwelveHourForm)
{
    const QDate day(2022, 6, 15);
    // A step of 17 seconds visits 5083 moments, from 0 to 86394 seconds. This covers both halves
    // of the day and both 12 o'clock hours.
    for (int s = 0; s < 24 * 3600; s += 17) {
        const QDateTime value(day, QTime(0, 0).addSecs(s));
        ASSERT_EQ(RecordTextToDateTime(DateTimeToRecordText(value)), value) << s;
    }
}

// The 999 ms are dropped, not rounded up to 2:05:13.
TEST(DateTimeTextTest, MillisecondsAreNotStored)
{
    const QDateTime value(QDate(2024, 3, 9), QTime(14, 5, 12, 999));
    EXPECT_EQ(DateTimeToRecordText(value), "3/9/2024 2:05:12 PM");
}

TEST(DateTimeTextTest, DoesNotFollowTheLocale)
{
    // The previous default locale is put back before the checks, so later tests run under it
    // whatever the outcome.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = DateTimeToRecordText(At(2024, 3, 9, 14, 5, 12));
    const QDateTime back = RecordTextToDateTime(text);
    QLocale::setDefault(previous);
    EXPECT_EQ(text, "3/9/2024 2:05:12 PM");
    EXPECT_EQ(back, At(2024, 3, 9, 14, 5, 12));
}

TEST(IntegerTextTest, ErrorMessageNamesThePiece)
{
    // The ConversionError message must quote the bad text in single quotes. FAIL() ends the test
    // when no exception is thrown.
    try {
        (void)RecordTextToInteger(u"12x");
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("'12x'"), std::string::npos);
    }
}

} // namespace
} // namespace velmora::test
