// The record codec: one generic decoder/encoder driven by a table of per-kind traits.

#include "foundation/RecordCodec.h"

#include <QVarLengthArray>
#include <algorithm>
#include <span>

namespace velmora {
namespace {

// Selects which member pointer of a FieldSpec is used and how the field is cleared, read and
// written.
enum class FieldType { Text, Integer, DateTime };

// When EncodeRecord gives an empty line instead of the record.
enum class EmptyLineRule {
    // Every record is encoded, even one whose fields are all empty.
    Never,
    FirstFieldEmpty, // field 1 has no characters at all
    FirstFieldBlank, // field 1 holds only blanks and control characters
};

// One table entry: the helpers below set exactly the member pointer that matches type, while
// folded only matters for text fields.
template <class R>
struct FieldSpec {
    FieldType type = FieldType::Text;
    QString R::*text = nullptr;
    int R::*integer = nullptr;
    QDateTime R::*dateTime = nullptr;
    bool folded = false;
    // Turned into the field's text with fromLatin1 when the record is cleared.
    const char* clearedText = "";
    int clearedInteger = 0;
};

template <class R>
constexpr FieldSpec<R> Plain(QString R::*m, const char* cleared = "")
{
    return {FieldType::Text, m, nullptr, nullptr, false, cleared, 0};
}
template <class R>
constexpr FieldSpec<R> Folded(QString R::*m, const char* cleared = "")
{
    return {FieldType::Text, m, nullptr, nullptr, true, cleared, 0};
}
template <class R>
constexpr FieldSpec<R> Integer(int R::*m, int cleared)
{
    return {FieldType::Integer, nullptr, m, nullptr, false, "", cleared};
}
// A date-time field; its cleared value is the current date and time.
template <class R>
constexpr FieldSpec<R> Stamp(QDateTime R::*m)
{
    return {FieldType::DateTime, nullptr, nullptr, m, false, "", 0};
}

// The table: one specialisation per kind. minPieces is the number of pieces a line needs; fields
// past it (Security and the sign-in of the server kinds, appended later) are optional and keep their cleared value.
template <class R>
struct Kind;

template <>
struct Kind<RProfileUnit> {
    using R = RProfileUnit;
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldBlank;
    // Every one of the six fields is required.
    static constexpr qsizetype minPieces = 6;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Folded(&R::Name), Folded(&R::Comments),
        Plain(&R::Reserved1), Plain(&R::Reserved2), Plain(&R::Reserved3)};
};

template <>
struct Kind<RFormStructUnit> {
    using R = RFormStructUnit;
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldBlank;
    static constexpr qsizetype minPieces = 4;
    static constexpr FieldSpec<R> fields[] = {
        Plain(&R::FieldName), Folded(&R::FieldTitle), Folded(&R::Reserved1), Folded(&R::Reserved2)};
};

template <>
struct Kind<RReplyUnit> {
    using R = RReplyUnit;
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldBlank;
    static constexpr qsizetype minPieces = 10;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Folded(&R::Name), Folded(&R::Subject),
        Folded(&R::Text), Folded(&R::SenderEmail), Folded(&R::SenderName), Plain(&R::Attachment),
        Plain(&R::HtmlPage), Folded(&R::Format, "text/plain"), Plain(&R::Default, "no")};
};

template <>
struct Kind<RPOP3Host> {
    using R = RPOP3Host;
    // A host with an empty Id encodes to an empty line.
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldEmpty;
    // The seven required pieces run from Id to Default; the later fields are optional.
    static constexpr qsizetype minPieces = 7;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Plain(&R::Name), Plain(&R::Host),
        Integer(&R::Port, 110), Plain(&R::Login), Plain(&R::Password), Plain(&R::Default, "0"),
        Plain(&R::Security, "none"), Plain(&R::AuthMethod, "password"), Plain(&R::OAuthProvider),
        Plain(&R::OAuthClientId), Plain(&R::OAuthClientSecret), Plain(&R::OAuthRefreshToken),
        Plain(&R::OAuthAuthorizeUrl), Plain(&R::OAuthTokenUrl), Plain(&R::OAuthScope)};
};

template <>
struct Kind<RSMTPHost> {
    using R = RSMTPHost;
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldEmpty;
    // The nine required pieces run from Id to SenderEmail.
    static constexpr qsizetype minPieces = 9;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Plain(&R::Name), Plain(&R::Host),
        Integer(&R::Port, 25), Plain(&R::Login), Plain(&R::Password), Plain(&R::MailAgent, "Velmora"),
        Plain(&R::Default, "0"), Plain(&R::SenderEmail), Plain(&R::Security, "none"),
        Plain(&R::AuthMethod, "password"), Plain(&R::OAuthProvider), Plain(&R::OAuthClientId),
        Plain(&R::OAuthClientSecret), Plain(&R::OAuthRefreshToken), Plain(&R::OAuthAuthorizeUrl),
        Plain(&R::OAuthTokenUrl), Plain(&R::OAuthScope)};
};

template <>
struct Kind<RMailUnitIn> {
    using R = RMailUnitIn;
    // Mail records always encode to a full line.
    static constexpr EmptyLineRule rule = EmptyLineRule::Never;
    static constexpr qsizetype minPieces = 11;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Plain(&R::Reserved1),
        Folded(&R::Reserved2), Folded(&R::Email), Folded(&R::Name), Folded(&R::SenderAddress),
        Folded(&R::SenderName), Folded(&R::Subject), Stamp(&R::Date), Plain(&R::Replied),
        Folded(&R::Body)};
};

template <>
struct Kind<RMailUnitOut> {
    using R = RMailUnitOut;
    static constexpr EmptyLineRule rule = EmptyLineRule::Never;
    static constexpr qsizetype minPieces = 14;
    static constexpr FieldSpec<R> fields[] = {Plain(&R::Id), Plain(&R::SubmissionId),
        Plain(&R::ProfileId), Folded(&R::SenderEmail), Folded(&R::SenderName),
        Folded(&R::RecipientEmail), Folded(&R::RecipientName), Folded(&R::Subject),
        Folded(&R::Text), Folded(&R::TemplateId), Folded(&R::Attachment), Folded(&R::HtmlPage),
        Folded(&R::Format), Folded(&R::ServerSenderEmail)};
};

template <>
struct Kind<RDatabaseUnit> {
    using R = RDatabaseUnit;
    static constexpr EmptyLineRule rule = EmptyLineRule::FirstFieldEmpty;
    static constexpr qsizetype minPieces = 5;
    static constexpr FieldSpec<R> fields[] = {
        Plain(&R::Id), Plain(&R::Reserved), Plain(&R::Email), Plain(&R::Name), Stamp(&R::Date)};
};

// The table length drives decoding, clearing and encoding alike, so a field added to a table takes
// part in all three.
template <class R>
constexpr qsizetype FieldCount = std::size(Kind<R>::fields);

template <class R>
void ClearField(R& rec, const FieldSpec<R>& f)
{
    switch (f.type) {
    case FieldType::Text: rec.*f.text = QString::fromLatin1(f.clearedText); break;
    case FieldType::Integer: rec.*f.integer = f.clearedInteger; break;
    // A cleared date is the current time, so two cleared records made at different moments differ
    // in this field.
    case FieldType::DateTime: rec.*f.dateTime = QDateTime::currentDateTime(); break;
    }
}

QString UnfoldPiece(QStringView piece)
{
    // Without a mark the piece is copied as it is; otherwise each mark becomes CR LF.
    if (!piece.contains(LineBreakMark))
        return piece.toString();
    QString text = piece.toString();
    text.replace(LineBreakMark, QLatin1String("\r\n"));
    return text;
}

template <class R>
void AssignField(R& rec, const FieldSpec<R>& f, QStringView piece)
{
    switch (f.type) {
    case FieldType::Text: rec.*f.text = UnfoldPiece(piece); break;
    // Integer and date pieces are unfolded too before they are converted.
    case FieldType::Integer: rec.*f.integer = RecordTextToInteger(UnfoldPiece(piece)); break;
    case FieldType::DateTime: rec.*f.dateTime = RecordTextToDateTime(UnfoldPiece(piece)); break;
    }
}

bool NeedsMending(QStringView value)
{
    // Only these four characters send AppendText into its character-by-character loop.
    return std::any_of(value.begin(), value.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x03 || u == 0x04 || u == u'\r' || u == u'\n';
    });
}

// Appends a text value so that it cannot break its line: 0x03 and 0x04 are dropped; a line break
// (CR LF, lone CR or lone LF) becomes 0x04 in a folded field and a blank in an unfolded one.
void AppendText(QString& out, QStringView value, bool folded)
{
    if (!NeedsMending(value)) {
        out += value;
        return;
    }
    // An unfolded field loses its line breaks for good, while a folded field gets them back as CR
    // LF from UnfoldPiece.
    const QChar lineBreak = folded ? LineBreakMark : QChar(u' ');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value[i].unicode();
        if (u == 0x03 || u == 0x04)
            continue;
        if (u == u'\r' || u == u'\n') {
            // Example: 'a\r\nb\rc' folded gives a, mark, b, mark, c, because the CR LF pair is
            // consumed as one break.
            if (u == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out += lineBreak;
            continue;
        }
        out += value[i];
    }
}

bool IsBlank(const QString& text)
{
    // True for code units up to 0x20, which are the blank and the control characters below it; an
    // empty text also counts as blank.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

template <class R>
bool EmptyLineRuleApplies(const R& rec)
{
    // Reads the first field as text, so each kind's first entry must be a text field, as every
    // table above has.
    const auto& first = Kind<R>::fields[0];
    const QString& value = rec.*first.text;
    switch (Kind<R>::rule) {
    case EmptyLineRule::Never: return false;
    case EmptyLineRule::FirstFieldEmpty: return value.isEmpty();
    case EmptyLineRule::FirstFieldBlank: return IsBlank(value);
    }
    return false;
}

} // namespace

template <StoredRecord R>
R ClearRecord()
{
    // Members not in the table keep their value-initialised state.
    R rec{};
    for (const auto& f : Kind<R>::fields)
        ClearField(rec, f);
    return rec;
}

template <StoredRecord R>
R DecodeRecord(const QString& line)
{
    // Sixteen pieces fit without a heap allocation; a longer line, such as a full SMTP record,
    // allocates.
    QVarLengthArray<QStringView, 16> pieces;
    QStringView rest(line);
    // Every field must end with FieldTerminator. A line 'a<T>b<T>' gives the pieces a and b, while
    // 'a<T>b' is rejected as a whole.
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(FieldTerminator);
        if (end < 0)
            return ClearRecord<R>(); // text behind the last terminator
        pieces.append(rest.first(end));
        rest = rest.sliced(end + 1);
    }
    if (pieces.size() < Kind<R>::minPieces)
        return ClearRecord<R>(); // also the empty line
    R rec{};
    // Pieces beyond the table are ignored, and missing optional fields get cleared values.
    // Example: a POP3 line with 7 pieces fills Id to Default and clears Security to 'none' and
    // AuthMethod to 'password'.
    const qsizetype given = std::min(pieces.size(), FieldCount<R>);
    for (qsizetype i = 0; i < FieldCount<R>; ++i) {
        if (i < given)
            AssignField(rec, Kind<R>::fields[i], pieces[i]);
        else
            ClearField(rec, Kind<R>::fields[i]);
    }
    return rec;
}

template <StoredRecord R>
QString EncodeRecord(const R& rec)
{
    // The empty-line rule makes such a record encode to nothing instead of a line.
    if (EmptyLineRuleApplies(rec))
        return {};
    QString out;
    out.reserve(128);
    for (const auto& f : Kind<R>::fields) {
        switch (f.type) {
        case FieldType::Text: AppendText(out, rec.*f.text, f.folded); break;
        case FieldType::Integer: out += QString::number(rec.*f.integer); break;
        case FieldType::DateTime: out += DateTimeToRecordText(rec.*f.dateTime); break;
        }
        // The terminator follows every field, the last one included, as the decoder requires.
        out += FieldTerminator;
    }
    return out;
}

// Explicit instantiations for each kind, so callers of these templates defined here can link; a
// kind left out of this list cannot.
#define VELMORA_RECORD_KIND(R)                                                                     \
    template R ClearRecord<R>();                                                                   \
    template R DecodeRecord<R>(const QString&);                                                    \
    template QString EncodeRecord<R>(const R&);
VELMORA_RECORD_KIND(RProfileUnit)
VELMORA_RECORD_KIND(RFormStructUnit)
VELMORA_RECORD_KIND(RReplyUnit)
VELMORA_RECORD_KIND(RPOP3Host)
VELMORA_RECORD_KIND(RSMTPHost)
VELMORA_RECORD_KIND(RMailUnitIn)
VELMORA_RECORD_KIND(RMailUnitOut)
VELMORA_RECORD_KIND(RDatabaseUnit)
#undef VELMORA_RECORD_KIND

} // namespace velmora
