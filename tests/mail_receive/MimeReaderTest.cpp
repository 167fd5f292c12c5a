// MIME reading: a table of raw messages and what must be read from each.
#include "mail/message/MimeReader.h"
#include "mailsupport/QtPrinting.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One message case: the raw bytes and the header and body values expected from them. The
// constructor arguments follow the field order, so a new field added before marker would shift
// every row.
struct MimeCase {
    const char* name;
    QByteArray raw;
    QString messageId, fromAddress, fromName, senderAddress, senderName, subject, body;
    // The marker defaults to empty, so rows that end with the body value use the reader's default
    // part choice.
    QString marker{};
};

// gtest calls this to print a parameter. Printing only the name keeps raw bytes such as NULs out
// of failure output.
void PrintTo(const MimeCase& c, std::ostream* os) { *os << c.name; }

// Every message starts with the same Date line, which keeps the date out of these rows; dates are
// tested in MimeDateTable.
const QByteArray kHead = "Date: Mon, 14 Dec 2026 10:00:00 +0000\n";

// The table is built in a function, not a global, so the QByteArray sums and QString conversions
// run when the suite is instantiated.
QList<MimeCase> mimeCases()
{
    // A single-part body keeps its line breaks and turns each bare LF into CR LF. A part taken
    // from a multipart body loses the break before the next boundary, which is why the html rows
    // end without CR LF. With no marker, the html alternative is taken over the plain one, named
    // attachments are skipped, and nested multiparts are searched.
    return {
        {"plain_single_part",
         kHead + "Message-Id: <a1@forms.example>\nFrom: Ann Lee <ann@example.org>\n"
                 "Sender: Web Form <form@site.example>\nSubject: Order\n\nHello\nline two\n",
         "<a1@forms.example>", "ann@example.org", "Ann Lee", "form@site.example", "Web Form", "Order",
         "Hello\r\nline two\r\n"},
        {"crlf_message_keeps_crlf",
         kHead + "Message-Id: <a2@x>\r\nFrom: ann@example.org\r\nSubject: S\r\n\r\nOne\r\nTwo\r\n",
         "<a2@x>", "ann@example.org", "", "", "", "S", "One\r\nTwo\r\n"},
        {"quoted_printable_utf8",
         kHead + "Message-Id: <qp@x>\nFrom: b@example.org\nSubject: QP\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                 "Gr=C3=BC=C3=9Fe aus M=C3=BCn=\nchen =3D ok\n",
         "<qp@x>", "b@example.org", "", "", "", "QP", QString::fromUtf8("Grüße aus München = ok\r\n")},
        {"base64_latin1",
         kHead + "Message-Id: <b64@x>\nFrom: c@example.org\nSubject: B64\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: base64\n\n"
                 + QByteArray("Caf\xe9 cr\xe8me\n").toBase64() + "\n",
         "<b64@x>", "c@example.org", "", "", "", "B64", QString::fromUtf8("Café crème\r\n")},
        {"eight_bit_latin1",
         kHead + "Message-Id: <l1@x>\nFrom: d@example.org\nSubject: L1\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n\n"
                 "Se\xf1or J\xfcrgen\n",
         "<l1@x>", "d@example.org", "", "", "", "L1", QString::fromUtf8("Señor Jürgen\r\n")},
        {"no_charset_invalid_utf8_read_as_latin1",
         kHead + "Message-Id: <nc@x>\nFrom: e@example.org\nSubject: NC\n\nna\xefve\n",
         "<nc@x>", "e@example.org", "", "", "", "NC", QString::fromUtf8("naïve\r\n")},
        {"alternative_html_wins",
         kHead + "Message-Id: <alt@x>\nFrom: f@example.org\nSubject: Alt\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/alternative; boundary=\"BB\"\n\npreamble\n--BB\n"
                 "Content-Type: text/plain; charset=us-ascii\n\nplain text\n--BB\n"
                 "Content-Type: text/html; charset=us-ascii\n\n<p>html text</p>\n--BB--\n",
         "<alt@x>", "f@example.org", "", "", "", "Alt", "<p>html text</p>"},
        {"named_text_attachment_is_skipped",
         kHead + "Message-Id: <mix@x>\nFrom: g@example.org\nSubject: Mix\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/mixed; boundary=\"MM\"\n\n--MM\n"
                 "Content-Type: text/plain; charset=utf-8\n\nthe body\n--MM\n"
                 "Content-Type: text/plain; name=\"notes.txt\"\n"
                 "Content-Disposition: attachment; filename=\"notes.txt\"\n\nattached notes\n--MM--\n",
         "<mix@x>", "g@example.org", "", "", "", "Mix", "the body"},
        {"nested_alternative_inside_mixed",
         kHead + "Message-Id: <nest@x>\nFrom: h@example.org\nSubject: Nest\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/mixed; boundary=\"OUT\"\n\n--OUT\n"
                 "Content-Type: multipart/alternative; boundary=\"IN\"\n\n--IN\n"
                 "Content-Type: text/plain\n\ninner plain\n--IN\n"
                 "Content-Type: text/html\n\ninner html\n--IN--\n--OUT\n"
                 "Content-Type: application/pdf; name=\"a.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n--OUT--\n",
         "<nest@x>", "h@example.org", "", "", "", "Nest", "inner html"},
        {"encoded_words_in_headers",
         kHead + "Message-Id: <ew@x>\nFrom: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <jm@example.org>\n"
                 "Sender: =?UTF-8?B?0JDQvdC90LA=?= <anna@example.org>\n"
                 "Subject: =?UTF-8?Q?Anfrage_=C3=BCber_Preise?=\n\nbody\n",
         "<ew@x>", "jm@example.org", QString::fromUtf8("Jörg Müller"), "anna@example.org", QString::fromUtf8("Анна"),
         QString::fromUtf8("Anfrage über Preise"), "body\r\n"},
        {"address_list_gives_first_mailbox",
         kHead + "Message-Id: <al@x>\nFrom: \"Smith, Bob\" <bob@example.org>, carol@example.org\nSubject: AL\n\nb\n",
         "<al@x>", "bob@example.org", "Smith, Bob", "", "", "AL", "b\r\n"},
        {"group_address_gives_its_first_member",
         kHead + "Message-Id: <grp@x>\nFrom: Team: Dan <dan@example.org>, eve@example.org;\nSubject: G\n\nb\n",
         "<grp@x>", "dan@example.org", "Dan", "", "", "G", "b\r\n"},
        {"no_message_id",
         kHead + "From: i@example.org\nSubject: NoId\n\nbody\n", "", "i@example.org", "", "", "", "NoId", "body\r\n"},
        {"folded_message_id",
         kHead + "Message-Id:\n <folded@x>\nFrom: j@example.org\nSubject: F\n\nbody\n", "<folded@x>", "j@example.org",
         "", "", "", "F", "body\r\n"},
        {"single_part_non_text_gives_decoded_body",
         kHead + "Message-Id: <bin@x>\nFrom: k@example.org\nSubject: Bin\nMIME-Version: 1.0\n"
                 "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n"
                 + QByteArray("raw marker text").toBase64() + "\n",
         "<bin@x>", "k@example.org", "", "", "", "Bin", "raw marker text"},
        {"plain_part_holding_the_marker_wins_over_html",
         kHead + "Message-Id: <mk@x>\nFrom: f@example.org\nSubject: Mk\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/alternative; boundary=\"BB\"\n\n--BB\n"
                 "Content-Type: text/plain; charset=utf-8\n\n<!email>f@example.org</!email> P7\n--BB\n"
                 "Content-Type: text/html; charset=utf-8\n\n<p>P7 html</p>\n--BB--\n",
         "<mk@x>", "f@example.org", "", "", "", "Mk", "<!email>f@example.org</!email> P7", "P7"},
        {"marker_only_in_html_keeps_the_last_part",
         kHead + "Message-Id: <mh@x>\nFrom: f@example.org\nSubject: Mh\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/alternative; boundary=\"BB\"\n\n--BB\n"
                 "Content-Type: text/plain; charset=utf-8\n\nplain only\n--BB\n"
                 "Content-Type: text/html; charset=utf-8\n\n<p>P7 html</p>\n--BB--\n",
         "<mh@x>", "f@example.org", "", "", "", "Mh", "<p>P7 html</p>", "P7"},
        {"first_marked_plain_part_of_several",
         kHead + "Message-Id: <m2@x>\nFrom: f@example.org\nSubject: M2\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/mixed; boundary=\"MM\"\n\n--MM\n"
                 "Content-Type: text/plain\n\nintro\n--MM\nContent-Type: text/plain\n\nform P7 one\n--MM\n"
                 "Content-Type: text/plain\n\nform P7 two\n--MM--\n",
         "<m2@x>", "f@example.org", "", "", "", "M2", "form P7 one", "P7"},
        {"nul_in_body_is_dropped_and_the_rest_kept",
         kHead + "Message-Id: <nul@x>\nFrom: n@example.org\nSubject: Nul\n\nbefore" + QByteArray(1, '\0')
                 + "after P7\n",
         "<nul@x>", "n@example.org", "", "", "", "Nul", "beforeafter P7\r\n", "P7"},
        {"nul_in_base64_utf8_body",
         kHead + "Message-Id: <nul64@x>\nFrom: n@example.org\nSubject: Nul\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                 + QByteArray("a\0\0b P7\n", 8).toBase64() + "\n",
         "<nul64@x>", "n@example.org", "", "", "", "Nul", "ab P7\r\n", "P7"},
        {"nul_in_latin1_body",
         kHead + "Message-Id: <nulL1@x>\nFrom: n@example.org\nSubject: Nul\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: base64\n\n"
                 + QByteArray("\xe9\0P7\n", 5).toBase64() + "\n",
         "<nulL1@x>", "n@example.org", "", "", "", "Nul", QString::fromUtf8("éP7\r\n"), "P7"},
        {"invalid_utf8_declared_utf8_gives_replacement_characters",
         kHead + "Message-Id: <bad@x>\nFrom: u@example.org\nSubject: Bad\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
                 "caf\xe9 \xff\xfe ok\n",
         "<bad@x>", "u@example.org", "", "", "", "Bad", QString::fromUtf8("caf\uFFFD \uFFFD\uFFFD ok\r\n")},
        {"unconvertible_bytes_in_declared_charset_give_replacement_characters",
         kHead + "Message-Id: <sj@x>\nFrom: u@example.org\nSubject: SJ\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=shift_jis\nContent-Transfer-Encoding: 8bit\n\n"
                 "\x82\xa0\x81 x\n",
         "<sj@x>", "u@example.org", "", "", "", "SJ", QString::fromUtf8("\u3042\uFFFD x\r\n")},
        {"truncated_utf8_at_the_very_end",
         kHead + "Message-Id: <tr@x>\nFrom: u@example.org\nSubject: Tr\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\nok caf\xc3",
         "<tr@x>", "u@example.org", "", "", "", "Tr", QString::fromUtf8("ok caf\uFFFD")},
        {"no_charset_truncated_utf8_at_the_end_is_latin1",
         kHead + "Message-Id: <tr2@x>\nFrom: u@example.org\nSubject: Tr\n\nna\xc3\xafve caf\xc3",
         "<tr2@x>", "u@example.org", "", "", "", "Tr", QString::fromUtf8("na\u00c3\u00afve caf\u00c3")},
        {"lone_cr_and_lf_become_crlf",
         kHead + "Message-Id: <cr@x>\nFrom: c@example.org\nSubject: CR\nMIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                 + QByteArray("a\rb\nc\r\nd").toBase64() + "\n",
         "<cr@x>", "c@example.org", "", "", "", "CR", "a\r\nb\r\nc\r\nd"},
    };
}

// This parameterised fixture has no setup of its own; each row is read on its own.
class MimeReaderTable : public ::testing::TestWithParam<MimeCase> {};

// The rows with a marker show the part choice: the first plain part that holds the marker wins,
// and when only the html part has it, the last part is kept. NUL bytes are dropped wherever they
// appear. Bytes that the declared charset cannot decode become U+FFFD. Without a charset, the body
// is read as UTF-8 when valid and as Latin-1 when not.
TEST_P(MimeReaderTable, ReadsHeadersAndBody)
{
    const MimeCase& c = GetParam();
    // The marker steers the choice of body part, so rows without one pass an empty string.
    const ReceivedMessage m = MimeReader::Read(c.raw, c.marker);
    EXPECT_EQ(m.messageId, c.messageId);
    EXPECT_EQ(m.fromAddress, c.fromAddress);
    EXPECT_EQ(m.fromName, c.fromName);
    EXPECT_EQ(m.senderAddress, c.senderAddress);
    EXPECT_EQ(m.senderName, c.senderName);
    EXPECT_EQ(m.subject, c.subject);
    // In no_charset_truncated_utf8_at_the_end_is_latin1, one broken byte at the end makes the
    // whole body Latin-1, so even the valid pair before it becomes two characters. With charset
    // utf-8 declared, the same broken byte becomes a single U+FFFD.
    EXPECT_EQ(m.body, c.body);
}

INSTANTIATE_TEST_SUITE_P(Messages, MimeReaderTable, ::testing::ValuesIn(mimeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// header is the whole Date line with its line break, and it may be empty.
struct DateCase {
    const char* header;
    qint64 utcSeconds; // -1: no usable date, so the time of receipt
};

class MimeDateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(MimeDateTable, ReadsTheDateHeaderAsAnInstant)
{
    const DateCase& c = GetParam();
    // The receipt time is given so that a message without a usable date can fall back to it.
    const QDateTime receivedAt(QDate(2026, 12, 14), QTime(11, 5, 7));
    const QByteArray raw = QByteArray(c.header) + "From: a@b.example\n\nx\n";
    // Each raw message is the Date line, a From line, a blank line and a one-line body.
    const ReceivedMessage m = MimeReader::Read(raw, {}, receivedAt);
    if (c.utcSeconds < 0) {
        EXPECT_EQ(m.date, receivedAt);
        // Without a receipt time, an unusable date stays invalid rather than turning into the
        // current time.
        EXPECT_FALSE(MimeReader::Read(raw).date.isValid());
    } else {
        ASSERT_TRUE(m.date.isValid());
        EXPECT_EQ(m.date.toSecsSinceEpoch(), c.utcSeconds);
        // The instant is kept but shown in local time, so the offset written in the header is not
        // kept.
        EXPECT_EQ(m.date.timeSpec(), Qt::LocalTime);
    }
}

// The first three headers name the same instant: 02:30 at +02:30 and 19:00 at -05:00 both come to
// the 00:00 UTC of the first row. Garbage text and an empty header value both count as unusable.
INSTANTIATE_TEST_SUITE_P(Dates, MimeDateTable,
                         ::testing::Values(DateCase{"Date: Thu, 01 Jan 2026 00:00:00 +0000\n", 1767225600},
                                           DateCase{"Date: Thu, 01 Jan 2026 02:30:00 +0230\n", 1767225600},
                                           DateCase{"Date: Wed, 31 Dec 2025 19:00:00 -0500\n", 1767225600},
                                           DateCase{"", -1}, DateCase{"Date: next Tuesday maybe\n", -1},
                                           DateCase{"Date: \n", -1}));

// Long bodies are decoded in chunks: a character or a CR LF cut by a chunk end must come out whole.
TEST(MimeReader, LongBodiesSurviveEveryChunkBoundary)
{
    // The body is read once as declared UTF-8 and once without a charset, where valid UTF-8 is
    // still read as UTF-8.
    for (const QByteArray& charsetHeader : {QByteArray("Content-Type: text/plain; charset=utf-8\n"), QByteArray()}) {
        // Filler lengths from 65530 to 65537 move the two-byte ü, the CR LF and the three-byte €
        // across each byte offset near 65536.
        for (int length = 65530; length <= 65537; ++length) {
            const QByteArray filler(length, 'a');
            // The CR LF in the middle must stay one CR LF, not become a doubled line break, and
            // the final bare LF must become CR LF.
            const QByteArray raw = "Message-Id: <long@x>\nFrom: l@example.org\nMIME-Version: 1.0\n" + charsetHeader
                + "\n" + filler + "\xc3\xbc\r\n\xe2\x82\xac P7\n";
            // The marker is given so the same part-choice path runs as for marked form mail.
            const ReceivedMessage m = MimeReader::Read(raw, QStringLiteral("P7"));
            // The filler is plain ASCII, so Latin-1 conversion gives the same text the reader
            // should return.
            EXPECT_EQ(m.body, QString::fromLatin1(filler) + QString::fromUtf8("\u00fc\r\n\u20ac P7\r\n"))
                << length << " " << charsetHeader.toStdString();
        }
    }
}

// Input that is not a message must still return a result, with empty ids and addresses and the
// receipt time as its date.
TEST(MimeReader, GarbageGivesEmptyValuesNotACrash)
{
    const QDateTime receivedAt(QDate(2026, 12, 14), QTime(12, 0));
    // The length 18 is given so the leading NUL does not end the byte array at zero length; the
    // second input is empty.
    for (const QByteArray& raw : {QByteArray("\x00\x01\xff not a message", 18), QByteArray()}) {
        const ReceivedMessage m = MimeReader::Read(raw, QStringLiteral("P7"), receivedAt);
        EXPECT_TRUE(m.messageId.isEmpty());
        EXPECT_TRUE(m.fromAddress.isEmpty());
        // The fallback to the receipt time holds even when no header could be read at all.
        EXPECT_EQ(m.date, receivedAt); // even a message GMime cannot parse gets its time of receipt
    }
}

} // namespace
} // namespace velmora
