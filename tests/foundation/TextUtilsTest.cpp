// Paths, replacing, random letters and record ids.

#include "QtPrinters.h"
#include "foundation/TextUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One row: folder, file name and the path JoinPath must build.
struct JoinCase {
    const char* folder;
    const char* name;
    const char* joined;
};

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, AddsOneSeparator)
{
    // A separator is added only when the folder does not already end in one; an empty folder gives
    // a path starting at "/".
    EXPECT_EQ(JoinPath(GetParam().folder, GetParam().name), QString::fromUtf8(GetParam().joined));
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinPathTest,
    ::testing::Values(JoinCase{"/home/u/Velmora", "pro1", "/home/u/Velmora/pro1"},
        JoinCase{"/home/u/Velmora/", "pro1", "/home/u/Velmora/pro1"}, JoinCase{"", "x.vdb", "/x.vdb"},
        JoinCase{"/", "x", "/x"}, JoinCase{"Rel/Dir", "File.VDB", "Rel/Dir/File.VDB"}));

// One row: text, pattern, replacement and the expected result.
struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesLeftToRightWithoutRescanning)
{
    const auto& c = GetParam();
    // Matches are taken left to right, and scanning goes on after each match in the original text.
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), QString::fromUtf8(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"aaa", "aa", "b", "ba"}, ReplaceCase{"abc", "", "x", "abc"},
        ReplaceCase{"abab", "ab", "abab", "abababab"}, // replaced text is not scanned again
        ReplaceCase{"a\r\nb\r\n", "\r\n", "\x04", "a\x04" "b\x04"}, ReplaceCase{"", "a", "b", ""},
        ReplaceCase{"Tag <!=name> and <!=NAME>", "<!=name>", "Ann", "Tag Ann and <!=NAME>"},
        ReplaceCase{"xyz", "xyz", "", ""}, ReplaceCase{"no match", "q", "r", "no match"}));

TEST(RandomLettersTest, ZeroAndNegativeGiveEmptyText)
{
    // Any count of zero or less gives empty text.
    EXPECT_TRUE(RandomLetters(0).isEmpty());
    EXPECT_TRUE(RandomLetters(-3).isEmpty());
}

TEST(RandomLettersTest, DrawsEveryLowerCaseLetterAndNothingElse)
{
    // With 20000 draws, missing one of 26 letters is vanishingly unlikely, so the count of 26
    // below tests the range and not luck.
    const QString letters = RandomLetters(20000);
    ASSERT_EQ(letters.size(), 20000);
    QSet<QChar> seen;
    for (QChar c : letters) {
        ASSERT_TRUE(c >= u'a' && c <= u'z') << int(c.unicode());
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 26);
    // Two 32-letter draws are equal with a chance of 26 to the power -32.
    EXPECT_NE(RandomLetters(32), RandomLetters(32));
}

TEST(NewRecordIdTest, IsSevenDigitsOfTheClockAndThreeLetters)
{
    // The groups are the clock's minute and second, each 00 to 59, three further digits, then
    // three lower-case letters; 200 ids are drawn.
    const QRegularExpression form(QStringLiteral("^([0-5][0-9])([0-5][0-9])([0-9]{3})[a-z]{3}$"));
    for (int i = 0; i < 200; ++i) {
        const QTime before = QTime::currentTime();
        const QString id = NewRecordId();
        const QRegularExpressionMatch m = form.match(id);
        ASSERT_TRUE(m.hasMatch()) << id.toStdString();
        // The minute read before the call may be one behind; % 60 lets 59 be followed by 0.
        const int minute = m.captured(1).toInt();
        // the minutes are the clock's (or the next minute's when the call crossed it)
        EXPECT_TRUE(minute == before.minute() || minute == (before.minute() + 1) % 60) << id.toStdString();
    }
}

} // namespace
} // namespace velmora::test
