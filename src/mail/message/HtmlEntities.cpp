/*
 * Decodes HTML character references using two name tables and one scan. DecodeHtmlEntities walks
 * the text; at each '&', DecodeCharacterReference sends "&#" to the numeric decoder and anything
 * else to the named one. Each decoder returns the number of characters it consumed, or 0 to leave
 * the '&' as text. Both end in appendCode, which maps forbidden or out-of-range code points to
 * U+FFFD and maps 0x80 to 0x9F through kWindows1252.
 */
#include "mail/message/HtmlEntities.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace velmora {

namespace {

// A name with its code point, for names that kLatin1Names does not cover.
struct NamedReference {
    const char* name;
    char32_t code;
};

// Latin-1 names, U+00A0 to U+00FF in order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The other names in common use in pages and mail.
constexpr NamedReference kOtherNames[] = {
    {"quot", 0x22},    {"amp", 0x26},     {"apos", 0x27},    {"lt", 0x3C},      {"gt", 0x3E},      {"OElig", 0x152},
    {"oelig", 0x153},  {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},   {"fnof", 0x192},   {"circ", 0x2C6},
    {"tilde", 0x2DC},  {"Alpha", 0x391},  {"Beta", 0x392},   {"Gamma", 0x393},  {"Delta", 0x394},  {"Omega", 0x3A9},
    {"alpha", 0x3B1},  {"beta", 0x3B2},   {"gamma", 0x3B3},  {"delta", 0x3B4},  {"pi", 0x3C0},     {"mu", 0x3BC},
    {"omega", 0x3C9},  {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}, {"zwnj", 0x200C},  {"zwj", 0x200D},
    {"lrm", 0x200E},   {"rlm", 0x200F},   {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"bull", 0x2022},  {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033}, {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"oline", 0x203E}, {"frasl", 0x2044}, {"euro", 0x20AC},  {"trade", 0x2122}, {"larr", 0x2190},
    {"uarr", 0x2191},  {"rarr", 0x2192},  {"darr", 0x2193},  {"harr", 0x2194},  {"minus", 0x2212}, {"infin", 0x221E},
    {"ne", 0x2260},    {"le", 0x2264},    {"ge", 0x2265},    {"loz", 0x25CA},   {"spades", 0x2660}, {"clubs", 0x2663},
    {"hearts", 0x2665}, {"diams", 0x2666}, {"check", 0x2713}, {"star", 0x2606},  {"phone", 0x260E}};

// Browsers read the references 0x80 to 0x9F as the windows-1252 characters of those bytes.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;
// decodeNamed reads at most one character more than this, so an overlong run of letters matches no
// name.
constexpr qsizetype kLongestName = 8;

// A non-ASCII letter ends the name scan.
bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

// Decimal accepts only 0-9, and hex adds a-f and A-F; -1 ends the digit run.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Example: "&#150;" gives the 0x96 entry of kWindows1252 instead of a C1 control, while "&#0;",
// "&#xD800;" and anything at or above 0x110000 give U+FFFD. A code point above 0xFFFF is appended
// as a surrogate pair.
void appendCode(QString& out, char32_t code)
{
    if (code >= 0x80 && code <= 0x9F)
        code = kWindows1252[code - 0x80];
    else if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = kReplacement;
    const char32_t one[1] = {code};
    out += QString::fromUcs4(one, 1);
}

// "&#..." at text[at]; the characters taken or 0.
qsizetype decodeNumeric(QStringView text, qsizetype at, QString& out)
{
    // i skips "&#"; an 'x' or 'X' after it selects hex.
    qsizetype i = at + 2;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    const int base = hex ? 16 : 10;
    if (hex)
        ++i;
    const qsizetype firstDigit = i;
    char32_t value = 0;
    // Capping at 0x110000 on each step keeps a long run such as "&#99999999999;" from wrapping
    // char32_t back into a valid code point; it ends as U+FFFD.
    for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i)
        value = std::min<char32_t>(value * char32_t(base) + char32_t(d), 0x110000); // stays out of range once there
    // "&#;" or "&#x;" has no digits, so the '&' stays as text.
    if (i == firstDigit)
        return 0;
    // The ';' is optional here and is consumed when present: "&#233x" takes 5 characters and
    // leaves the 'x'.
    if (i < text.size() && text[i] == u';')
        ++i;
    appendCode(out, value);
    return i - at;
}

bool lookUpName(QStringView name, char32_t& code)
{
    const auto latin = std::find_if(kLatin1Names.begin(), kLatin1Names.end(),
                                    [name](const char* n) { return name == QLatin1StringView(n); });
    if (latin != kLatin1Names.end()) {
        // The index is the offset from U+00A0: index 9, "copy", gives U+00A9.
        code = char32_t(0xA0 + std::distance(kLatin1Names.begin(), latin));
        return true;
    }
    for (const NamedReference& r : kOtherNames) {
        if (name == QLatin1StringView(r.name)) {
            code = r.code;
            return true;
        }
    }
    return false;
}

bool mayGoWithoutSemicolon(QStringView name)
{
    for (const char* n : {"amp", "lt", "gt", "quot", "nbsp"})
        if (name == QLatin1StringView(n))
            return true;
    return false;
}

// The name is the run of ASCII letters and digits after '&'. "&lt3" scans the name "lt3", which
// matches nothing, so it stays text; "&lt " decodes to '<' without a ';'.
qsizetype decodeNamed(QStringView text, qsizetype at, QString& out)
{
    qsizetype end = at + 1;
    while (end < text.size() && end - at - 1 <= kLongestName && isAsciiAlnum(text[end]))
        ++end;
    const QStringView name = text.mid(at + 1, end - at - 1);
    char32_t code = 0;
    if (name.isEmpty() || !lookUpName(name, code))
        return 0;
    if (end < text.size() && text[end] == u';') {
        appendCode(out, code);
        return end + 1 - at;
    }
    // Without a ';', a following '=' also keeps the reference as text, so "?a=1&amp=2" is left as
    // it is.
    if (!mayGoWithoutSemicolon(name) || (end < text.size() && text[end] == u'='))
        return 0;
    appendCode(out, code);
    return end - at;
}

} // namespace

qsizetype DecodeCharacterReference(QStringView text, qsizetype at, QString& out)
{
    // At least one character must follow the '&', so a trailing '&' stays as it is.
    if (at + 1 >= text.size() || text[at] != u'&')
        return 0;
    return text[at + 1] == u'#' ? decodeNumeric(text, at, out) : decodeNamed(text, at, out);
}

QString DecodeHtmlEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype taken = text[i] == u'&' ? DecodeCharacterReference(text, i, out) : 0;
        // An '&' that starts no reference is copied as one character, and the scan resumes right
        // after it: "&&amp;" gives "&&".
        if (taken == 0)
            out += text[i++];
        else
            i += taken;
    }
    return out;
}

} // namespace velmora
