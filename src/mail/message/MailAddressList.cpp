/*
 * Reads and checks the address texts of outgoing mail. Parse first refuses any control character
 * in the whole text, then SplitEntries cuts the text at commas outside double quotes. ParseEntry
 * splits each entry into a display name and an angle-bracketed address, and IsValidAddress checks
 * that address by length, by the position of its last '@' and against a dot-atom pattern. One bad
 * entry fails the whole list and empties out. HeaderSafe replaces control characters instead of
 * refusing them.
 */
#include "mail/message/MailAddressList.h"

#include <QRegularExpression>

namespace velmora {

namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        // Beyond C0 controls and DEL, Unicode control characters and the line and paragraph
        // separators count too, so no kind of line break gets through.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

QString Unquote(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        name = name.mid(1, name.size() - 2);
        name.replace(QLatin1String("\\\""), QLatin1String("\""));
        name.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    }
    return name;
}

} // namespace

bool MailAddressList::IsValidAddress(const QString& address)
{
    // RFC 5321 section 4.1.2 (Mailbox = Local-part "@" Domain), restricted to dot-atoms and
    // ASCII; 4.5.3.1 limits the local part to 64 and the path to 256 octets.
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@(([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "|\\[[0-9]{1,3}(\\.[0-9]{1,3}){3}\\])$"));
    if (address.size() > 254)
        return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 1 || at > 64)
        return false;
    return pattern.match(address).hasMatch();
}

QStringList MailAddressList::SplitEntries(const QString& text)
{
    QStringList entries;
    QString current;
    bool quoted = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (escaped) {
            escaped = false;
        } else if (quoted && c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            entries.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    entries.append(current);
    return entries;
}

bool MailAddressList::ParseEntry(const QString& entry, MailAddress& out)
{
    const QString text = entry.trimmed();
    // The last '<' marks the address, so any earlier angle bracket ends up in the name and is
    // refused below. Without a '<', the whole entry must be a bare address and the name stays
    // empty.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open < 0) {
        out = MailAddress{QString(), text};
        return IsValidAddress(text);
    }
    if (!text.endsWith(QLatin1Char('>')))
        return false;
    const QString name = Unquote(text.left(open));
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')) || name.count(QLatin1Char('"')) % 2 != 0)
        return false;
    out = MailAddress{name, text.mid(open + 1, text.size() - open - 2)};
    return IsValidAddress(out.address);
}

bool MailAddressList::Parse(const QString& text, QList<MailAddress>& out, QString& reason)
{
    out.clear();
    // The whole text is checked first, so a line break anywhere, even inside quotes, refuses the
    // list before any entry is read.
    if (HasControlCharacter(text)) {
        reason = QStringLiteral("The address list contains a line break or another control character.");
        return false;
    }
    for (const QString& entry : SplitEntries(text)) {
        if (entry.trimmed().isEmpty())
            continue;
        MailAddress address;
        if (!ParseEntry(entry, address)) {
            reason = QStringLiteral("\"%1\" is not a valid e-mail address.").arg(entry.trimmed());
            // out is cleared so that a failed parse never leaves part of a list behind.
            out.clear();
            return false;
        }
        out.append(address);
    }
    // A text of only blanks and commas yields no entries and is refused as well.
    if (out.isEmpty()) {
        reason = QStringLiteral("No e-mail address is given.");
        return false;
    }
    return true;
}

QString MailAddressList::HeaderSafe(const QString& text)
{
    QString safe = text;
    // Each control character becomes one space, so "A\r\nB" gives "A  B"; only the two ends are
    // trimmed, and inner runs of spaces stay.
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return safe.trimmed();
}

} // namespace velmora
