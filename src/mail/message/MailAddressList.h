#pragma once
// Strict reading of the address texts that go into outgoing mail: a comma-separated list of
// "addr@domain" or "Display Name <addr@domain>" entries. Anything that could smuggle a header, a
// second recipient or an unexpected envelope address is refused, never repaired.

#include <QList>
#include <QString>

namespace velmora {

struct MailAddress {
    QString name;    // display name, may be empty
    QString address; // local@domain, plain ASCII
};

class MailAddressList {
public:
    // True for a plain ASCII "local@domain" address (dot-atom local part, dotted domain of
    // letters, digits and hyphens, or an IPv4 literal in brackets).
    [[nodiscard]] static bool IsValidAddress(const QString& address);

    // Reads a comma-separated list (commas inside quotes belong to names). Gives false and a
    // reason for the user when an entry is not a valid address or the text holds control
    // characters; empty entries between commas are skipped.
    [[nodiscard]] static bool Parse(const QString& text, QList<MailAddress>& out, QString& reason);

    // A display name or header text made safe for one header line: control characters become
    // spaces and the ends are trimmed.
    [[nodiscard]] static QString HeaderSafe(const QString& text);

private:
    [[nodiscard]] static QStringList SplitEntries(const QString& text);
    [[nodiscard]] static bool ParseEntry(const QString& entry, MailAddress& out);
};

} // namespace velmora
