// Name=value settings: matching without regard to case, first match wins, set/replace/delete.

#include "TempStoreEnvironment.h"
#include "foundation/SettingsList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The lines include one without '=', a name repeated with different case, an empty value, a value
// containing '=', and a name with a leading blank.
const LineList sampleLines{"IniWidth=800", "comment without equals", "ProDefault=x", "prodefault=second",
    "Empty=", "Eq=a=b", " Spaced=1"};

struct GetCase {
    const char* name;
    const char* query;
    const char* value;
};

class GetValueTest : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetValueTest, FirstMatchWithoutRegardToCase)
{
    // The value comes from the first line whose text before its first '=' matches the query
    // ignoring case. No match gives an empty string, the same as an empty value. Names are not
    // trimmed, so "Spaced" misses " Spaced=1" but " spaced" finds it.
    EXPECT_EQ(SettingsList(sampleLines).GetValue(GetParam().query), QString::fromLatin1(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Cases, GetValueTest,
    ::testing::Values(GetCase{"LowerFindsMixed", "prodefault", "x"}, GetCase{"Exact", "IniWidth", "800"},
        GetCase{"ValueAfterFirstEquals", "eq", "a=b"}, GetCase{"EmptyValue", "Empty", ""},
        GetCase{"NotTrimmed", "Spaced", ""}, GetCase{"Untrimmed", " spaced", "1"},
        GetCase{"LineWithoutEqualsNeverMatches", "comment without equals", ""},
        GetCase{"Missing", "IniHeight", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetCase {
    const char* name;
    const char* setName;
    const char* setValue;
    // The whole expected line list after the one SetValue call.
    LineList after;
};

class SetValueTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetValueTest, ReplacesAppendsOrDeletes)
{
    SettingsList settings(sampleLines);
    // The first match is rewritten in place with the caller's spelling. Name=value is appended
    // when nothing matches. An empty value removes only the first match, leaving
    // "prodefault=second". A line without '=' never matches, even when its text equals the name.
    settings.SetValue(GetParam().setName, GetParam().setValue);
    EXPECT_EQ(settings.lines(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetValueTest,
    ::testing::Values(
        SetCase{"ReplaceFirstInPlace", "PRODEFAULT", "y",
            {"IniWidth=800", "comment without equals", "PRODEFAULT=y", "prodefault=second", "Empty=", "Eq=a=b", " Spaced=1"}},
        SetCase{"AppendWhenMissing", "IniHeight", "400",
            {"IniWidth=800", "comment without equals", "ProDefault=x", "prodefault=second", "Empty=", "Eq=a=b", " Spaced=1", "IniHeight=400"}},
        SetCase{"EmptyValueDeletesFirst", "prodefault", "",
            {"IniWidth=800", "comment without equals", "prodefault=second", "Empty=", "Eq=a=b", " Spaced=1"}},
        SetCase{"EmptyValueWithoutMatchChangesNothing", "KeepInput", "", sampleLines},
        SetCase{"LinesWithoutEqualsUntouched", "comment without equals", "v",
            {"IniWidth=800", "comment without equals", "ProDefault=x", "prodefault=second", "Empty=", "Eq=a=b", " Spaced=1",
                "comment without equals=v"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsListTest, SetValueOnEmptyListWithoutNameLeavesItEmpty)
{
    SettingsList settings;
    settings.SetValue("ProDefault", "");
    EXPECT_TRUE(settings.lines().isEmpty());
}

TEST(SettingsListTest, SavesAndLoadsItsLines)
{
    QTemporaryDir dir;
    SettingsList settings;
    settings.SetValue("KeepInput", "yes");
    settings.SetValue("KeepOutput", "no");
    settings.SetValue("DelOrder", "read");
    const QString path = dir.filePath("generalset.vdb");
    ASSERT_TRUE(settings.Save(path));
    // Save writes each line followed by CRLF, in list order. Loading a missing file gives an empty
    // list, and Save into a missing folder returns false.
    EXPECT_EQ(FileBytes(path), QByteArray("KeepInput=yes\r\nKeepOutput=no\r\nDelOrder=read\r\n"));
    EXPECT_EQ(SettingsList::Load(path), settings);
    EXPECT_TRUE(SettingsList::Load(dir.filePath("missing.vdb")).lines().isEmpty());
    EXPECT_FALSE(settings.Save(dir.filePath("nofolder/generalset.vdb")));
}

} // namespace
} // namespace velmora::test
