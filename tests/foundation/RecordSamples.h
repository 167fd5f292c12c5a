/*
 * Specialisations of Sample pair each record kind with its field count, a filled record and its
 * exact encoded line, and the codec tests check EncodeRecord and DecodeRecord in both directions
 * against each pair. Where a value holds CRLF, the line shows '~', so every kind exercises the
 * line-break mark. WithoutStamp lets cleared records be compared even though clearing stamps the
 * current time. Each fields constant must equal the number of '|' in its line().
 */
#pragma once
// One filled record of every kind, its expected line, and helpers to write record lines readably:
// in Line(), '|' stands for the terminator 0x03 and '~' for the line-break mark 0x04.

#include "QtPrinters.h"
#include "foundation/RecordCodec.h"

namespace velmora::test {

inline QString Line(const char* readable)
{
    // Both characters are replaced throughout, so a literal '|' or '~' can never reach a record
    // line through Line(), and the samples avoid them.
    QString line = QString::fromUtf8(readable);
    line.replace(u'|', QChar(0x03));
    line.replace(u'~', QChar(0x04));
    return line;
}

// The record with its date-time fields set to null, for comparing cleared records.
template <class R>
R WithoutStamp(R rec)
{
    // The requires-expression tests the local copy, so kinds without a Date member are returned
    // unchanged.
    if constexpr (requires { rec.Date; })
        rec.Date = QDateTime();
    return rec;
}

// Declared only: a kind with no specialisation cannot instantiate RecordKindTest.
template <class R>
struct Sample;

template <>
struct Sample<RProfileUnit> {
    static constexpr int fields = 6;
    // CRLF in the second and third values appears as '~' in the line. Fields follow the
    // aggregate's member order.
    static RProfileUnit record() { return {"0512347kqz", "Shop\r\nform", "two\r\nlines", "r1", "r2", "r3"}; }
    static QString line() { return Line("0512347kqz|Shop~form|two~lines|r1|r2|r3|"); }
};

template <>
struct Sample<RFormStructUnit> {
    static constexpr int fields = 4;
    static RFormStructUnit record() { return {"email", "E-\r\nmail", "x\r\ny", "no"}; }
    static QString line() { return Line("email|E-~mail|x~y|no|"); }
};

template <>
struct Sample<RReplyUnit> {
    static constexpr int fields = 10;
    static RReplyUnit record()
    {
        // "Name\r\n" ends in a break, so its piece ends in '~', showing that a trailing break
        // survives the round trip.
        return {"id1", "Name\r\n", "Subj", "Hello <!=name>\r\nBye", "a@b.c", "Ann\r\nB", "/tmp/Att.pdf",
            "/tmp/Page.htm", "html", "yes"};
    }
    static QString line() { return Line("id1|Name~|Subj|Hello <!=name>~Bye|a@b.c|Ann~B|/tmp/Att.pdf|/tmp/Page.htm|html|yes|"); }
};

template <>
struct Sample<RPOP3Host> {
    // The 16 POP3 fields are the seven basic pieces, Security, the sign-in kind and seven more.
    // All are filled here, so a dropped field breaks the round trip.
    static constexpr int fields = 16;
    static RPOP3Host record()
    {
        return {"0512347kqz", "Main", "pop.example.org", 995, "user", "enc1:xyz", "yes", "tls", "oauth2", "custom",
                "client-1", "enc1:sec", "enc1:ref", "https://id.example.org/auth", "https://id.example.org/token",
                "mail.read offline_access"};
    }
    static QString line()
    {
        return Line("0512347kqz|Main|pop.example.org|995|user|enc1:xyz|yes|tls|oauth2|custom|client-1|enc1:sec|enc1:ref|"
                    "https://id.example.org/auth|https://id.example.org/token|mail.read offline_access|");
    }
};

template <>
struct Sample<RSMTPHost> {
    static constexpr int fields = 18;
    static RSMTPHost record()
    {
        // SMTP has two more basic pieces than POP3, so 9 + 2 + 7 = 18 fields.
        return {"s1", "Out", "smtp.example.org", 465, "user", "pw", "Velmora", "yes", "me@x.org", "starttls",
                "oauth2", "custom", "cid", "enc1:s", "enc1:r", "https://id.x/a", "https://id.x/t", "mail"};
    }
    static QString line()
    {
        return Line("s1|Out|smtp.example.org|465|user|pw|Velmora|yes|me@x.org|starttls|oauth2|custom|cid|enc1:s|enc1:r|"
                    "https://id.x/a|https://id.x/t|mail|");
    }
};

template <>
struct Sample<RMailUnitIn> {
    static constexpr int fields = 11;
    static RMailUnitIn record()
    {
        // 14:05:12 on 2024-03-09 encodes as "3/9/2024 2:05:12 PM": no leading zeros, 12-hour
        // clock, seconds kept.
        return {"<m1@x>", "", "r\r\n2", "a@b.c", "Ann", "s@x", "Sender", "Subj\r\n",
            QDateTime(QDate(2024, 3, 9), QTime(14, 5, 12)), "no", "body\r\n[email]a@b.c"};
    }
    static QString line() { return Line("<m1@x>||r~2|a@b.c|Ann|s@x|Sender|Subj~|3/9/2024 2:05:12 PM|no|body~[email]a@b.c|"); }
};

template <>
struct Sample<RMailUnitOut> {
    static constexpr int fields = 14;
    static RMailUnitOut record()
    {
        return {"o1", "<m1@x>", "p1", "a@b.c", "Ann\r\nX", "r@x", "Rec", "Re: x", "Text\r\nmore", "t1",
            "/a\r\nb", "/p", "text", "srv@x"};
    }
    static QString line() { return Line("o1|<m1@x>|p1|a@b.c|Ann~X|r@x|Rec|Re: x|Text~more|t1|/a~b|/p|text|srv@x|"); }
};

template <>
struct Sample<RDatabaseUnit> {
    static constexpr int fields = 5;
    // The empty second field checks an empty piece between filled ones. 23:59:59 shows the PM side
    // just before midnight.
    static RDatabaseUnit record() { return {"<id>", "", "a@b.c", "Ann", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))}; }
    static QString line() { return Line("<id>||a@b.c|Ann|12/31/2023 11:59:59 PM|"); }
};

} // namespace velmora::test
