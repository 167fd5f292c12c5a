// The record codec: round trips and exact lines for every kind, malformed lines, cleared values,
// the empty-line rules, the appended Security and sign-in fields, mending of values that would break a line,
// and conversion errors.

#include "RecordSamples.h"
#include "foundation/RecordCodec.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Typed fixture with no state. Each TYPED_TEST below runs once per kind in AllKinds, with
// TypeParam naming that kind and Sample<TypeParam> supplying its field count, filled record and
// exact line.
template <class R>
class RecordKindTest : public ::testing::Test {};

using AllKinds = ::testing::Types<RProfileUnit, RFormStructUnit, RReplyUnit, RPOP3Host, RSMTPHost,
    RMailUnitIn, RMailUnitOut, RDatabaseUnit>;
TYPED_TEST_SUITE(RecordKindTest, AllKinds);

// EncodeRecord must reproduce the sample line exactly, so any change in field order, date text or
// line-break marking fails here for every kind at once.
TYPED_TEST(RecordKindTest, EncodesTheExactLine)
{
    EXPECT_EQ(EncodeRecord(Sample<TypeParam>::record()), Sample<TypeParam>::line());
}

TYPED_TEST(RecordKindTest, RoundTripsEveryField)
{
    // Both directions are checked. Decoding the encoded record and decoding the handwritten line
    // must each give back the sample, so the codec loses nothing and the handwritten line agrees
    // with it.
    const TypeParam rec = Sample<TypeParam>::record();
    EXPECT_EQ(DecodeRecord<TypeParam>(EncodeRecord(rec)), rec);
    EXPECT_EQ(DecodeRecord<TypeParam>(Sample<TypeParam>::line()), rec);
}

TYPED_TEST(RecordKindTest, LineHoldsOneTerminatorPerFieldAndNoLineBreak)
{
    const QString line = EncodeRecord(Sample<TypeParam>::record());
    // Every field, empty ones included, ends in one 0x03, so the count equals Sample::fields. For
    // example, RProfileUnit gives 6.
    EXPECT_EQ(line.count(QChar(0x03)), Sample<TypeParam>::fields);
    EXPECT_TRUE(line.endsWith(QChar(0x03)));
    EXPECT_FALSE(line.contains(u'\r'));
    EXPECT_FALSE(line.contains(u'\n'));
}

TYPED_TEST(RecordKindTest, MalformedLinesDecodeToTheClearedRecord)
{
    // Cleared Date fields hold the moment of clearing, so both sides go through WithoutStamp.
    // Without it, two clearings a moment apart would compare unequal.
    const TypeParam cleared = WithoutStamp(ClearRecord<TypeParam>());
    const QString full = Sample<TypeParam>::line();
    // A line is rejected whole unless it ends in 0x03. Dropping the last terminator leaves one
    // piece short with text behind it, which also fails.
    const QString malformed[] = {
        QString(),                              // empty line
        QStringLiteral("no terminator at all"), // no 0x03
        full + QStringLiteral("tail"),          // text behind the last terminator
        full.left(full.size() - 1),             // last terminator missing
    };
    // The streamed line is added to the failure message, so a failing case names its input.
    for (const QString& line : malformed)
        EXPECT_EQ(WithoutStamp(DecodeRecord<TypeParam>(line)), cleared) << line.toStdString();
}

TYPED_TEST(RecordKindTest, TooFewPiecesDecodeToTheClearedRecord)
{
    // The server tests below accept 7 of 16 POP3 pieces and 9 of 18 SMTP pieces, and the smallest
    // sample kind has 4 fields. Three pieces therefore fall below what every kind accepts.
    QString line;
    for (int i = 0; i < 3; ++i) // three pieces: fewer than any kind needs
        line += QStringLiteral("x") + QChar(0x03);
    EXPECT_EQ(WithoutStamp(DecodeRecord<TypeParam>(line)), WithoutStamp(ClearRecord<TypeParam>()));
}

TYPED_TEST(RecordKindTest, SurplusPiecesAreIgnoredAndDroppedOnEncoding)
{
    // Two extra pieces follow a full line. Decoding reads only the pieces the kind needs, and
    // re-encoding writes exactly Sample::fields terminators, so the surplus is gone.
    const QString longer = Sample<TypeParam>::line() + Line("surplus|more|");
    const TypeParam rec = DecodeRecord<TypeParam>(longer);
    EXPECT_EQ(rec, Sample<TypeParam>::record());
    EXPECT_EQ(EncodeRecord(rec), Sample<TypeParam>::line());
}

TYPED_TEST(RecordKindTest, ClearedDateTimesAreNow)
{
    const TypeParam cleared = ClearRecord<TypeParam>();
    // The requires-expression limits the check to kinds with a Date member (mail-in and database).
    // For the other kinds the body drops out at compile time. The one-hour window tolerates a slow
    // run.
    if constexpr (requires { cleared.Date; }) {
        EXPECT_TRUE(cleared.Date.isValid());
        EXPECT_LT(std::abs(cleared.Date.secsTo(QDateTime::currentDateTime())), 3600);
    }
}

TEST(ClearRecordTest, GivesTheClearedValuesOfEachKind)
{
    // Most kinds clear to their default value. Reply clears to Format "text/plain" and Default
    // "no". POP3 and SMTP clear to ports 110 and 25, with "none" and "password" in the Security
    // and sign-in places, and SMTP also holds "Velmora".
    EXPECT_EQ(ClearRecord<RProfileUnit>(), RProfileUnit{});
    EXPECT_EQ(ClearRecord<RFormStructUnit>(), RFormStructUnit{});
    RReplyUnit reply;
    reply.Format = "text/plain";
    reply.Default = "no";
    EXPECT_EQ(ClearRecord<RReplyUnit>(), reply);
    EXPECT_EQ(ClearRecord<RPOP3Host>(), (RPOP3Host{"", "", "", 110, "", "", "0", "none", "password"}));
    EXPECT_EQ(ClearRecord<RSMTPHost>(), (RSMTPHost{"", "", "", 25, "", "", "Velmora", "0", "", "none", "password"}));
    // Only mail-in and database records carry a Date stamped at clearing, so only these two are
    // compared without it.
    EXPECT_EQ(WithoutStamp(ClearRecord<RMailUnitIn>()), RMailUnitIn{});
    EXPECT_EQ(ClearRecord<RMailUnitOut>(), RMailUnitOut{});
    EXPECT_EQ(WithoutStamp(ClearRecord<RDatabaseUnit>()), RDatabaseUnit{});
}

TEST(DecodeRecordTest, ProfileWithFiveTerminatorsIsCleared)
{
    // A profile needs all six pieces. Five terminators fall one short and the whole line is
    // discarded, unlike server lines, which may be shorter.
    EXPECT_EQ(DecodeRecord<RProfileUnit>(Line("a|b|c|d|e|")), RProfileUnit{});
}

TEST(DecodeRecordTest, LineBreakMarkIsUnfoldedInFoldedAndUnfoldedFields)
{
    // Decoding turns each 0x04 mark into CRLF whether or not the field is folded, so "a~b" gives
    // "a\r\nb" in fields 1, 2 and 5 alike. Folding only changes encoding, as
    // MendsValuesThatWouldBreakTheLine shows.
    const RProfileUnit rec = DecodeRecord<RProfileUnit>(Line("a~b|a~b|||r~1||"));
    EXPECT_EQ(rec.Id, "a\r\nb");        // field 1: not folded
    EXPECT_EQ(rec.Name, "a\r\nb");      // field 2: folded
    EXPECT_EQ(rec.Reserved2, "r\r\n1"); // field 5: not folded
}

TEST(DecodeRecordTest, EmptyPiecesAreValues)
{
    // Adjacent terminators give empty strings, not missing fields. A reply line holding only an Id
    // keeps Format and Default empty instead of taking the cleared "text/plain" and "no".
    EXPECT_EQ(DecodeRecord<RProfileUnit>(Line("||||||")), RProfileUnit{});
    EXPECT_EQ(DecodeRecord<RReplyUnit>(Line("t||||||||||")), (RReplyUnit{"t", "", "", "", "", "", "", "", "", ""}));
}

TEST(DecodeRecordTest, ServerLinesWithoutSecurityReadNoneAndPassword)
{
    // Seven POP3 pieces decode with "none" and "password" filled in. Encoding then writes all 16
    // fields: 9 filled and 7 empty sign-in fields. SMTP gives 11 filled plus 7 empty, making 18.
    const RPOP3Host pop3 = DecodeRecord<RPOP3Host>(Line("p|Main|host|110|u|pw|yes|"));
    EXPECT_EQ(pop3, (RPOP3Host{"p", "Main", "host", 110, "u", "pw", "yes", "none", "password"}));
    EXPECT_EQ(EncodeRecord(pop3), Line("p|Main|host|110|u|pw|yes|none|password||||||||"));
    const RSMTPHost smtp = DecodeRecord<RSMTPHost>(Line("s|Out|host|25|u|pw|Agent|no|me@x|"));
    EXPECT_EQ(smtp, (RSMTPHost{"s", "Out", "host", 25, "u", "pw", "Agent", "no", "me@x", "none", "password"}));
    EXPECT_EQ(EncodeRecord(smtp), Line("s|Out|host|25|u|pw|Agent|no|me@x|none|password||||||||"));
}

TEST(DecodeRecordTest, ServerLinesWithSecurityButNoSignInReadPassword)
{
    // A line written before the sign-in fields existed keeps its fields and reads as a password entry.
    const RPOP3Host pop3 = DecodeRecord<RPOP3Host>(Line("p|Main|host|995|u|pw|yes|tls|"));
    EXPECT_EQ(pop3, (RPOP3Host{"p", "Main", "host", 995, "u", "pw", "yes", "tls", "password"}));
    const RSMTPHost smtp = DecodeRecord<RSMTPHost>(Line("s|Out|host|587|u|pw|Agent|no|me@x|starttls|"));
    EXPECT_EQ(smtp, (RSMTPHost{"s", "Out", "host", 587, "u", "pw", "Agent", "no", "me@x", "starttls", "password"}));
}

TEST(DecodeRecordTest, ServerLinesWithTooFewPiecesAreCleared)
{
    // POP3 with six pieces and SMTP with eight are each one short of the shortest accepted line,
    // so both clear whole.
    EXPECT_EQ(DecodeRecord<RPOP3Host>(Line("p|Main|host|110|u|pw|")), ClearRecord<RPOP3Host>());
    EXPECT_EQ(DecodeRecord<RSMTPHost>(Line("s|Out|host|25|u|pw|Agent|no|")), ClearRecord<RSMTPHost>());
}

// The name becomes the generated test's suffix, encode builds one line from a fixed record, and
// empty says whether that line must be the empty string.
struct EmptyLineCase {
    const char* name;
    QString (*encode)();
    bool empty;
};

// Profiles and form fields whose first field holds only blanks, tabs or control characters encode
// as empty lines. Reply, POP3, SMTP and database records become empty only when the Id is truly
// empty, since one blank keeps the line. Default mail records still give full lines.
const EmptyLineCase emptyLineCases[] = {
    {"ProfileTwoBlanks", [] { return EncodeRecord(RProfileUnit{"  ", "n", "", "", "", ""}); }, true},
    {"ProfileTabAndControl", [] { return EncodeRecord(RProfileUnit{"\t\x01 ", "n", "", "", "", ""}); }, true},
    {"ProfileInnerText", [] { return EncodeRecord(RProfileUnit{" x ", "", "", "", "", ""}); }, false},
    {"FormFieldBlank", [] { return EncodeRecord(RFormStructUnit{" ", "t", "", ""}); }, true},
    {"ReplyEmptyId", [] { return EncodeRecord(RReplyUnit{}); }, true},
    {"Pop3OneBlank", [] { return EncodeRecord(RPOP3Host{" ", "n", "h", 110, "", "", "0", "none"}); }, false},
    {"Pop3EmptyId", [] { return EncodeRecord(ClearRecord<RPOP3Host>()); }, true},
    {"SmtpEmptyId", [] { return EncodeRecord(ClearRecord<RSMTPHost>()); }, true},
    {"SmtpOneBlank", [] { return EncodeRecord(RSMTPHost{" ", "", "", 25, "", "", "", "", "", ""}); }, false},
    {"MailInNever", [] { return EncodeRecord(RMailUnitIn{}); }, false},
    {"MailOutNever", [] { return EncodeRecord(RMailUnitOut{}); }, false},
    {"DatabaseEmptyId", [] { return EncodeRecord(RDatabaseUnit{}); }, true},
    {"DatabaseBlankId", [] { return EncodeRecord(RDatabaseUnit{" ", "", "", "", {}}); }, false},
};

class EmptyLineRuleTest : public ::testing::TestWithParam<EmptyLineCase> {};

TEST_P(EmptyLineRuleTest, AppliesPerKind)
{
    EXPECT_EQ(GetParam().encode().isEmpty(), GetParam().empty);
}

// The lambda turns each case name into the test name, for example
// Kinds/EmptyLineRuleTest.AppliesPerKind/ProfileTwoBlanks.
INSTANTIATE_TEST_SUITE_P(Kinds, EmptyLineRuleTest, ::testing::ValuesIn(emptyLineCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeRecordTest, ClearedMailRecordsEncodeFullLines)
{
    // RMailUnitOut{} has 14 empty fields, so its line is 14 terminators and nothing else. The null
    // Date of RMailUnitIn{} encodes as 12/30/1899 in the ninth piece.
    EXPECT_EQ(EncodeRecord(RMailUnitOut{}), QString(14, QChar(0x03)));
    EXPECT_EQ(EncodeRecord(RMailUnitIn{}), Line("||||||||12/30/1899|||"));
}

TEST(EncodeRecordTest, MendsValuesThatWouldBreakTheLine)
{
    // Starting from the sample keeps the other fields filled. Text still holds a CRLF and must
    // come back unchanged.
    RReplyUnit rec = Sample<RReplyUnit>::record();
    rec.Id = "i\rd\n1";                 // unfolded: every line break becomes a blank
    rec.Name = "a\rb\nc\r\nd";          // folded: lone CR and LF are line breaks too
    rec.Subject = "x\x03y\x04z";        // terminator and mark are dropped
    rec.Attachment = "/p\r\n/q\x03";    // unfolded
    const QString line = EncodeRecord(rec);
    // Ten terminators show that the 0x03 inside Subject and Attachment was dropped and added no
    // field.
    EXPECT_EQ(line.count(QChar(0x03)), 10);
    EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    const RReplyUnit back = DecodeRecord<RReplyUnit>(line);
    // Unfolded fields turn each break into one blank, with CRLF counting as one: "i\rd\n1" gives
    // "i d 1". Folded Name maps lone CR, lone LF and CRLF each to one mark, so it comes back with
    // three CRLFs.
    EXPECT_EQ(back.Id, "i d 1");
    EXPECT_EQ(back.Name, "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(back.Subject, "xyz");
    EXPECT_EQ(back.Attachment, "/p /q");
    EXPECT_EQ(back.Text, rec.Text);
}

TEST(EncodeRecordTest, MendingAppliesToUnfoldedMailAndDatabaseFields)
{
    // Database text fields are mended like the others. A midnight date encodes as month/day/year
    // alone, so 2024-01-02 00:00 gives "1/2/2024", while the sample's 23:59:59 adds "11:59:59 PM".
    const RDatabaseUnit db{"<a\r\nb>", "", "x@y\n", "Ann\rLee", QDateTime(QDate(2024, 1, 2), QTime(0, 0))};
    EXPECT_EQ(EncodeRecord(db), Line("<a b>||x@y |Ann Lee|1/2/2024|"));
}

struct BadPieceCase {
    const char* name;
    const char* line;
    // Picks the kind that decodes the line: RDatabaseUnit for true, RPOP3Host for false.
    bool database; // else a POP3 line
};

// A port must be decimal digits with at most a leading minus: blanks, plus, letters, points, a
// mark or overflow all fail. A date needs month/day/four-digit year with a real day; a time, if
// present, needs seconds and an hour valid for its clock. An empty date throws instead of giving a
// null date.
const BadPieceCase badPieceCases[] = {
    {"PortLetters", "p|n|h|abc|u|pw|yes|", false},
    {"PortEmpty", "p|n|h||u|pw|yes|", false},
    {"PortTrailingText", "p|n|h|12a|u|pw|yes|", false},
    {"PortDecimalPoint", "p|n|h|1.5|u|pw|yes|", false},
    {"PortOverflow", "p|n|h|99999999999|u|pw|yes|", false},
    {"PortBlank", "p|n|h| 25|u|pw|yes|", false},
    {"PortPlusSign", "p|n|h|+5|u|pw|yes|", false},
    {"PortSignOnly", "p|n|h|-|u|pw|yes|", false},
    {"PortLineBreak", "p|n|h|2~5|u|pw|yes|", false},
    {"DateIso", "i||e|n|2024-03-09|", true},
    {"DateEmpty", "i||e|n||", true},
    {"DateMonth13", "i||e|n|13/1/2024|", true},
    {"DateTwoDigitYear", "i||e|n|3/9/24|", true},
    {"DateFeb30", "i||e|n|2/30/2024|", true},
    {"DateHour25", "i||e|n|3/9/2024 25:00:00|", true},
    {"DateNoSeconds", "i||e|n|3/9/2024 2:05 PM|", true},
    {"DateHourZeroAm", "i||e|n|3/9/2024 0:05:00 AM|", true},
    {"DateHour13Pm", "i||e|n|3/9/2024 13:05:00 PM|", true},
    {"DateTrailingText", "i||e|n|3/9/2024 2:05:12 PMx|", true},
    {"DateWords", "i||e|n|yesterday|", true},
};

class ConversionErrorTest : public ::testing::TestWithParam<BadPieceCase> {};

TEST_P(ConversionErrorTest, BadPieceFailsTheDecode)
{
    // Each line carries enough pieces (7 for POP3, 5 for database), so decoding reaches the
    // conversion and throws ConversionError instead of clearing the record.
    const QString line = Line(GetParam().line);
    if (GetParam().database)
        EXPECT_THROW((void)DecodeRecord<RDatabaseUnit>(line), ConversionError);
    else
        EXPECT_THROW((void)DecodeRecord<RPOP3Host>(line), ConversionError);
}

INSTANTIATE_TEST_SUITE_P(Pieces, ConversionErrorTest, ::testing::ValuesIn(badPieceCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionErrorTest, MalformedLineWinsOverBadPiece)
{
    // Too few pieces: the bad port is never converted.
    EXPECT_EQ(DecodeRecord<RPOP3Host>(Line("p|n|h|abc|")), ClearRecord<RPOP3Host>());
}

TEST(ConversionErrorTest, IntegersInDecimalIncludingSign)
{
    // A leading minus is accepted, giving -7, and leading zeros are read in base ten, so "0587"
    // gives 587.
    EXPECT_EQ(DecodeRecord<RPOP3Host>(Line("p|n|h|-7|u|pw|yes|")).Port, -7);
    EXPECT_EQ(DecodeRecord<RSMTPHost>(Line("p|n|h|0587|u|pw|a|no|s|")).Port, 587);
}

TEST(DecodeRecordsTest, DecodesAndEncodesWholeLists)
{
    // An empty line and a bad line sit beside a good one. Each line decodes on its own, so bad
    // lines keep their place as cleared records and the list does not shrink.
    const QStringList lines{Sample<RDatabaseUnit>::line(), QString(), Line("bad")};
    const QList<RDatabaseUnit> records = DecodeRecords<RDatabaseUnit>(lines);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0], Sample<RDatabaseUnit>::record());
    EXPECT_EQ(WithoutStamp(records[1]), RDatabaseUnit{});
    // EncodeRecords maps each record to its line in order.
    EXPECT_EQ(EncodeRecords(QList<RDatabaseUnit>{records[0]}), QStringList{Sample<RDatabaseUnit>::line()});
}

} // namespace
} // namespace velmora::test
