// The waiting forms held as the file's bytes read exactly as LoadLineList reads the file (line
// ends of every kind, a last line without one, byte order mark, Latin-1, an unfinished character
// at the end), change as a list of strings would, write what the store writes, and give the
// list's rows and the reply links as the record codec reads the lines.
#include "foundation/RecordCodec.h"
#include "mailsupport/QtPrinting.h"
#include "foundation/StoreCommit.h"
#include "foundation/StoreError.h"
#include "foundation/StoreFile.h"
#include "submissions/operator/OperatorLines.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/ReplyLinks.h"
#include "submissions/operator/SubmissionListView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace operator_lines_test {

// What LoadLineList gives for a file of these bytes.
LineList StoreReads(const QByteArray& bytes)
{
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("submtemp.vdb"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    return LoadLineList(path);
}

// Checks the lines of bytes against the store's reading, line by line, and what a write of them
// gives.
void ExpectReadAsStore(const QByteArray& bytes)
{
    const LineList expected = StoreReads(bytes);
    const OperatorLines lines = OperatorLines::FromFileBytes(bytes);
    ASSERT_EQ(lines.size(), expected.size()) << bytes.toHex(' ').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines.at(i), expected[i]) << "line " << i << " of " << bytes.toHex(' ').toStdString();
    EXPECT_EQ(lines.ToLineList(), expected);
    EXPECT_EQ(lines.Joined(), StoreCommit::LinesBytes(expected)) << bytes.toHex(' ').toStdString();
}

struct FileCase {
    const char* name;
    QByteArray bytes;
};

class ReadLikeTheStore : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadLikeTheStore, GivesTheLinesLoadLineListGives)
{
    ExpectReadAsStore(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadLikeTheStore,
    ::testing::Values(FileCase{"Empty", QByteArray()}, FileCase{"CrLf", "a\x03\r\nb\x03\r\n"},
                      FileCase{"LastLineWithoutEnd", "a\x03\r\nb\x03"}, FileCase{"LoneLf", "a\nb\nc"},
                      FileCase{"LoneCr", "a\rb\rc\r"}, FileCase{"CrThenCrLf", "a\r\r\nb"},
                      FileCase{"BlankLines", "\r\n\r\nx\n\n"}, FileCase{"OnlyLineEnd", "\r\n"},
                      FileCase{"Utf8", "gr\xC3\xBC\xC3\x9F\x03\r\n\xE2\x82\xAC\x03\r\n"},
                      FileCase{"ByteOrderMark", "\xEF\xBB\xBF" "a\x03\r\nb"},
                      FileCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF"},
                      FileCase{"ByteOrderMarkBeforeLineEnd", "\xEF\xBB\xBF\r\nb"},
                      FileCase{"Latin1InTheMiddle", "a\x03\r\nb\xE9t\xE9\x03\r\nc\xC3\xBC\r\n"},
                      FileCase{"Latin1KeepsTheMark", "\xEF\xBB\xBF" "a\xFF\r\n"},
                      FileCase{"UnfinishedCharacterAtTheEnd", "a\x03\r\n\xC3\xBC\xE2\x82"},
                      FileCase{"UnfinishedCharacterAlone", "\xF0\x9F"},
                      FileCase{"LeadByteWithoutFollowerMidFile", "a\xC3\r\nb\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random files from bytes that make every kind of line end, terminator and UTF-8 trouble.
TEST(OperatorLines, RandomFilesReadAsTheStoreReadsThem)
{
    const char alphabet[] = {'a', 'z', '\r', '\n', '\x03', '\x04', '\xC3', '\xBC', '\xE2', '\x82', '\xAC',
                             '\xEF', '\xBB', '\xBF', '\xF0', '\x9F', '\x98', '\x80', '\xFF', '\0'};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 1);
    std::uniform_int_distribution<int> asciiOnly(0, 3);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        const int n = length(random);
        const bool plain = asciiOnly(random) == 0;
        for (int i = 0; i < n; ++i)
            bytes.append(alphabet[plain ? pick(random) % 5 : pick(random)]);
        ExpectReadAsStore(bytes);
        if (HasFailure())
            return;
    }
}

TEST(OperatorLines, MissingFileIsEmptyAndAFolderInItsPlaceIsAReadError)
{
    QTemporaryDir dir;
    EXPECT_TRUE(OperatorLines::Load(dir.filePath(QStringLiteral("missing.vdb"))).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("submtemp.vdb")));
    const QString folder = dir.filePath(QStringLiteral("submtemp.vdb"));
    try {
        (void)OperatorLines::Load(folder);
        ADD_FAILURE() << "a folder was read as a list";
    } catch (const StoreReadError& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(folder), -1) << error.what();
    }
}

// Every change on a list read from a file with lone LFs and Latin-1 text, and on one built in
// memory, against the same change on a list of strings.
TEST(OperatorLines, ChangesMatchAListOfStringsAndWriteWhatTheStoreWrites)
{
    for (const QByteArray& file : {QByteArray("one\x03\ntw\xE9\x03\nthree\x03"), QByteArray("one\x03\r\ntwo\x03\r\nthree\x03\r\n")}) {
        const OperatorLines original = OperatorLines::FromFileBytes(file);
        const LineList strings = StoreReads(file);
        const QString added = QStringLiteral("f\u00fcnf\x03");

        OperatorLines lines = original;
        LineList expected = strings;
        lines.append(added);
        expected.append(added);
        EXPECT_EQ(lines, expected);
        lines.insert(1, QStringLiteral("inserted"));
        expected.insert(1, QStringLiteral("inserted"));
        EXPECT_EQ(lines, expected);
        lines.Replace(0, QStringLiteral("first"));
        expected[0] = QStringLiteral("first");
        lines.ReplaceMany({{2, QStringLiteral("x")}, {4, QStringLiteral("\u20ac")}});
        expected[2] = QStringLiteral("x");
        expected[4] = QStringLiteral("\u20ac");
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(lines.Joined(), StoreCommit::LinesBytes(expected));
        EXPECT_EQ(OperatorLines::FromFileBytes(lines.Joined()), lines);

        // Lines 0 and 3 removed; a flag list shorter than the list keeps the rest.
        const OperatorLines kept = lines.Without({1, 0, 0, 1});
        const LineList keptExpected{expected[1], expected[2], expected[4]};
        EXPECT_EQ(kept, keptExpected);
        EXPECT_EQ(kept.Joined(), StoreCommit::LinesBytes(keptExpected));
        EXPECT_EQ(original, strings); // the copy changed, the list it came from did not
        EXPECT_EQ(lines.mid(1, 2), expected.mid(1, 2));
        EXPECT_THROW((void)lines.at(lines.size()), std::out_of_range);
        EXPECT_THROW(lines.Replace(-1, QString()), std::out_of_range);
    }
}

// Lines of RMailUnitIn: the row the list shows equals what the record codec decodes.
TEST(OperatorLines, RowsAreWhatTheRecordCodecReads)
{
    RMailUnitIn form;
    form.Id = QStringLiteral("<m1@site>");
    form.Email = QStringLiteral("ann@example.org");
    form.Name = QStringLiteral("Ann\r\nLee");
    form.Date = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
    form.Replied = QStringLiteral("yes");
    form.Body = QStringLiteral("<!email>ann@example.org</!email>");
    const QString whole = EncodeRecord(form);
    QString badDate = whole;
    badDate.replace(QStringLiteral("3/14/2026 9:05:07 AM"), QStringLiteral("not a date"));
    ASSERT_NE(badDate, whole);
    const LineList lines{whole,
                         whole + QStringLiteral("extra\x03"),                  // a piece more than a record has
                         whole.left(whole.size() - 1),                         // text behind the last terminator
                         whole.section(QChar(0x03), 0, 9) + QChar(0x03),      // too few pieces
                         QString(),
                         QString(whole).replace(QStringLiteral("\x03yes\x03"), QStringLiteral("\x03Yes\x03")),
                         badDate};
    OperatorState state;
    state.SubmissionList = lines;
    for (qsizetype i = 0; i < lines.size() - 1; ++i) {
        const RMailUnitIn decoded = DecodeRecord<RMailUnitIn>(lines[i]);
        const SubmissionRow row = SubmissionRowAt(state, i);
        EXPECT_EQ(row, (SubmissionRow{decoded.Email, decoded.Name, decoded.Replied == QLatin1String("yes")})) << i;
    }
    EXPECT_EQ(SubmissionRowAt(state, 0), (SubmissionRow{form.Email, form.Name, true}));
    // A damaged date still lists its address; the form fails only when it is decoded whole.
    EXPECT_EQ(SubmissionRowAt(state, lines.size() - 1), (SubmissionRow{form.Email, form.Name, true}));
    EXPECT_THROW((void)DecodeRecord<RMailUnitIn>(state.SubmissionList.at(lines.size() - 1)), ConversionError);
    EXPECT_EQ(SubmissionRowAt(state, lines.size()), SubmissionRow());
    EXPECT_EQ(SubmissionRowAt(state, -1), SubmissionRow());
}

// A reply belongs to the form whose Id equals its SubmissionId as decoded; a reply line that is
// no whole record has an empty one.
TEST(OperatorLines, ReplyLinksReadTheSubmissionIdAsTheCodecDoes)
{
    RMailUnitOut reply;
    reply.Id = QStringLiteral("r1");
    reply.SubmissionId = QStringLiteral("<m1@site>");
    const QString whole = EncodeRecord(reply);
    QString folded = whole;
    folded.replace(QStringLiteral("<m1@site>"), QStringLiteral("<m2\x04@site>"));
    const LineList replies{whole, folded, whole.left(whole.size() - 1), whole.section(QChar(0x03), 0, 5) + QChar(0x03)};
    const ReplyLinks links(replies);
    for (const QString& line : replies)
        EXPECT_TRUE(links.HasReply(DecodeRecord<RMailUnitOut>(line).SubmissionId)) << line.toStdString();
    EXPECT_TRUE(links.HasReply(QStringLiteral("<m2\r\n@site>")));
    EXPECT_TRUE(links.HasReply(QString()));
    EXPECT_FALSE(links.HasReply(QStringLiteral("<m2\x04@site>")));
    EXPECT_FALSE(links.HasReply(QStringLiteral("r1")));
}

} // namespace
} // namespace velmora
