// Whole-file reading and writing of store files: line ends, UTF-8, atomic replacement, appends,
// key look-up, and failures that leave the old file.

#include "TempStoreEnvironment.h"
#include "foundation/StoreError.h"
#include "foundation/StoreFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// Fixture that gives each test its own temporary folder; path() builds a file name inside it, so
// files from one test never reach another.
class StoreFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Removed with everything in it when the fixture is destroyed at the end of each test.
    QTemporaryDir dir;
};

// One row of the line-splitting table: the row's name, the raw bytes put on disk, and the lines
// LoadLineList must return.
struct SplitCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class LoadLineListTest : public StoreFileTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LoadLineListTest, SplitsAtEveryKindOfLineEnd)
{
    // The bytes go to disk raw through WriteBytes rather than SaveLineList, so the loader meets
    // exactly the line ends under test.
    ASSERT_TRUE(WriteBytes(path("f.vdb"), GetParam().bytes));
    EXPECT_EQ(LoadLineList(path("f.vdb")), GetParam().lines);
}

// A final line end adds no empty line ("a\r\n" is one line), but a missing one still yields the
// last line. "EmptyLinesCount" has four ends and gives four lines. LF followed by CR is two ends,
// so "a\n\rb" has an empty line in the middle. Bytes that are not valid UTF-8 are read as Latin-1.
// Control characters survive. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Cases, LoadLineListTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLineCrLf", "a\r\n", {"a"}},
        SplitCase{"NoFinalLineEnd", "a\r\nb", {"a", "b"}},
        SplitCase{"MixedEnds", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        SplitCase{"EmptyLinesCount", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        SplitCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        SplitCase{"Utf8", "caf\xc3\xa9 \xe2\x82\xac\r\n", {QStringLiteral("caf\u00e9 \u20ac")}},
        SplitCase{"Latin1Fallback", "caf\xe9\r\nx", {QStringLiteral("caf\u00e9"), "x"}},
        SplitCase{"ControlCharsKept", "a\x03" "b\x04\x03\r\n", {QStringLiteral("a\x03" "b\x04\x03")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file and a null path both give an empty list, not an error.
TEST_F(StoreFileTest, MissingFileIsAnEmptyList)
{
    EXPECT_TRUE(LoadLineList(path("missing.vdb")).isEmpty());
    EXPECT_TRUE(LoadLineList(QString()).isEmpty());
}

// Every line, the last and the empty ones included, ends in CRLF, and text is stored as UTF-8. An
// empty list still leaves a file behind, 0 bytes long.
TEST_F(StoreFileTest, SaveWritesEveryLineWithCrLfAndEmptyListAsEmptyFile)
{
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {"a", "", QStringLiteral("\u00e9")}));
    EXPECT_EQ(FileBytes(path("f.vdb")), QByteArray("a\r\n\r\n\xc3\xa9\r\n"));
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {}));
    EXPECT_TRUE(QFileInfo::exists(path("f.vdb")));
    EXPECT_EQ(QFileInfo(path("f.vdb")).size(), 0);
}

TEST_F(StoreFileTest, SaveAndLoadRoundTrip)
{
    // The list holds control characters, an empty line, leading and trailing blanks and non-ASCII
    // letters, all of which must come back unchanged.
    const LineList lines{"one\x03two\x03", "", "  padded  ", QStringLiteral("\u00fcml\u00e4ut")};
    ASSERT_TRUE(SaveLineList(path("r.vdb"), lines));
    EXPECT_EQ(LoadLineList(path("r.vdb")), lines);
}

TEST_F(StoreFileTest, SaveIntoMissingFolderFailsAndCreatesNothing)
{
    // Neither writer creates the missing parent folder, and a null path fails as well.
    EXPECT_FALSE(SaveLineList(path("nofolder/f.vdb"), {"a"}));
    EXPECT_FALSE(WriteWholeFile(path("nofolder/f.vdb"), "a"));
    EXPECT_FALSE(SaveLineList(QString(), {"a"}));
    EXPECT_FALSE(QFileInfo::exists(path("nofolder")));
}

TEST_F(StoreFileTest, FailedSaveLeavesTheOldFile)
{
    // Root ignores permission bits, so the read-only folder would not make the writes fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {"old"}));
    // With the folder read-only, no file can be created or renamed in it, so a replacement cannot
    // even start.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool saved = SaveLineList(path("f.vdb"), {"new"});
    const bool written = WriteWholeFile(path("f.vdb"), "new");
    // Write permission is restored before any check, so the temporary folder can still be removed
    // whatever the checks find.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(FileBytes(path("f.vdb")), QByteArray("old\r\n"));
    // Hidden files are listed too, so that a temporary file left behind by a failed replacement
    // would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.vdb"});
}

TEST_F(StoreFileTest, FullDiskLeavesTheOldFile)
{
    // A file size limit makes writes fail as a full disk would (also for root).
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {"old"}));
    // Each line is 39 characters plus CRLF, so 20000 lines come to about 820,000 bytes, far beyond
    // the 4096-byte limit set below.
    const LineList large(20000, QStringLiteral("a line of some length to pass the limit"));
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default, passing the file size limit raises SIGXFSZ, which ends the process; ignored, the
    // write just returns an error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit shrinks and rlim_max stays, so setting the previous limit back is
    // allowed without root.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveLineList(path("f.vdb"), large);
    const bool written = WriteWholeFile(path("f.vdb"), large.join("\r\n"));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Limit and handler are restored before the checks, so a failing check cannot leave the
    // process crippled.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(FileBytes(path("f.vdb")), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.vdb"});
}

TEST_F(StoreFileTest, SaveReplacesTheFileAndKeepsItsPermissions)
{
    // The old content is longer than the new, so any old bytes left past the new end would show in
    // the comparison below.
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {"old", "longer old content"}));
    ASSERT_TRUE(QFile::setPermissions(path("f.vdb"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(SaveLineList(path("f.vdb"), {"new"}));
    EXPECT_EQ(FileBytes(path("f.vdb")), QByteArray("new\r\n"));
    struct stat info {};
    // stat gives the raw mode; masking with 0777 keeps only the permission bits, which must still
    // be the 0600 set above.
    ASSERT_EQ(::stat(QFile::encodeName(path("f.vdb")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.vdb"});
}

TEST_F(StoreFileTest, PathsKeepTheirLetterCase)
{
    // Names are compared with their case, so the lower-case name below finds no file.
    ASSERT_TRUE(SaveLineList(path("Mixed.VDB"), {"x"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Mixed.VDB"});
    EXPECT_TRUE(LoadLineList(path("mixed.vdb")).isEmpty());
    EXPECT_EQ(LoadLineList(path("Mixed.VDB")), QStringList{"x"});
}

TEST_F(StoreFileTest, ReadWholeFileEndsEveryLineWithCrLf)
{
    // "a\nb\rc" comes back as "a\r\nb\r\nc\r\n": LF and CR become CRLF, and the last line gets one
    // too; a missing file or null path gives an empty string.
    ASSERT_TRUE(WriteBytes(path("f.txt"), "a\nb\rc"));
    EXPECT_EQ(ReadWholeFile(path("f.txt")), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ReadWholeFile(path("missing.txt")), QString());
    EXPECT_EQ(ReadWholeFile(QString()), QString());
}

TEST_F(StoreFileTest, WriteWholeFileAddsCrLf)
{
    // One CRLF is added after the text as given, and a CRLF already inside it stays; empty text
    // writes a bare CRLF.
    ASSERT_TRUE(WriteWholeFile(path("w.htm"), "<p>\r\nx"));
    EXPECT_EQ(FileBytes(path("w.htm")), QByteArray("<p>\r\nx\r\n"));
    ASSERT_TRUE(WriteWholeFile(path("w.htm"), ""));
    EXPECT_EQ(FileBytes(path("w.htm")), QByteArray("\r\n"));
    EXPECT_FALSE(WriteWholeFile(QString(), "x"));
}

// On success the throwing variant writes like WriteWholeFile; on failure it throws StoreWriteError
// whose text ends with the path. The two failures are a folder standing on the file's name and a
// missing parent folder, which must not get created.
TEST_F(StoreFileTest, FailedWholeFileWriteThrowsTheTextThatNamesTheFile)
{
    WriteWholeFileOrThrow(path("ok.htm"), "x");
    EXPECT_EQ(FileBytes(path("ok.htm")), QByteArray("x\r\n"));
    ASSERT_TRUE(QDir().mkpath(path("taken.htm"))); // a folder where the file belongs
    for (const QString& target : {path("taken.htm"), path("missing/x.htm")}) {
        try {
            WriteWholeFileOrThrow(target, "x");
            // Reached only when no exception was thrown; ADD_FAILURE records the failure and the
            // loop goes on to the next target.
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const StoreWriteError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), "The file could not be written: " + target);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(StoreFileTest, AppendLineCreatesAndAppends)
{
    // The first call creates the file; each call adds one line with CRLF, stored as UTF-8.
    ASSERT_TRUE(AppendLine(path("k.vdb"), "one\x03"));
    ASSERT_TRUE(AppendLine(path("k.vdb"), QStringLiteral("two \u00e9")));
    EXPECT_EQ(FileBytes(path("k.vdb")), QByteArray("one\x03\r\ntwo \xc3\xa9\r\n"));
    EXPECT_FALSE(AppendLine(QString(), "x"));
    EXPECT_FALSE(AppendLine(path("nofolder/k.vdb"), "x"));
    EXPECT_FALSE(QFileInfo::exists(path("nofolder")));
}

// One look-up row: the key passed to FindLineByKey and the line it must return, empty when none
// matches.
struct KeyCase {
    const char* name;
    const char* key;
    const char* found;
};

class FindLineByKeyTest : public StoreFileTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FindLineByKeyTest, MatchesTheKeyBeforeTheFirstTerminator)
{
    // Lines are the key, a \x03 terminator, then more fields; here are a line without a
    // terminator, an empty key, two keys differing only in case, a key with a leading blank and
    // one with an inner blank.
    const QByteArray content = "plain line\r\n"
                               "\x03" "empty key\x03\r\n"
                               "abc\x03" "first\x03\r\n"
                               "ABC\x03" "second\x03\r\n"
                               " abc\x03" "blank\x03\r\n"
                               "x y\x03" "inner\x03\r\n";
    ASSERT_TRUE(WriteBytes(path("db.vdb"), content));
    // The returned line has no CRLF; rows hold only ASCII, so reading them as Latin-1 is exact.
    EXPECT_EQ(FindLineByKey(path("db.vdb"), GetParam().key), QString::fromLatin1(GetParam().found));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindLineByKeyTest,
    ::testing::Values(KeyCase{"UpperFindsLower", "ABC", "abc\x03" "first\x03"},
        KeyCase{"UntrimmedKey", " abc", " abc\x03" "blank\x03"}, KeyCase{"OneBlank", " ", ""},
        KeyCase{"EmptyKey", "", ""}, KeyCase{"LineWithoutTerminator", "plain line", ""},
        KeyCase{"InnerBlank", "X Y", "x y\x03" "inner\x03"}, KeyCase{"NoSuchKey", "abcd", ""},
        KeyCase{"PrefixIsNotKey", "ab", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, FindLineByKeyOnMissingFileOrPath)
{
    // A missing file and a null path both give an empty string.
    EXPECT_EQ(FindLineByKey(path("missing.vdb"), "abc"), QString());
    EXPECT_EQ(FindLineByKey(QString(), "abc"), QString());
}

} // namespace
} // namespace velmora::test
