/*
 * Reads the form-mail handler's configuration, a text of "[section]" headers and "name = value"
 * lines. SplitLines turns the text into Line records. Each record carries its line number, the
 * simplified section, a lowercase key and a trimmed value; a header record has an empty key.
 * ParseConfig passes every record to ReadLine, which sends it to ReadForm, ReadSmtp, ReadLimits or
 * the sendmail path by section. Complete then checks the required settings, and out is written
 * only when every step passes. LoadConfig first refuses a file that is not regular or that every
 * user can write to, and it warns when every user can read a password.
 */
#include "formmail/FormMailConfig.h"

#include "mail/message/MailAddressList.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>

namespace velmora::formmail {

namespace {

// A Line with an empty key stands for a section header. Every other Line is a setting of the
// section named in it.
struct Line {
    int number;
    QString section; // as written between the brackets, simplified
    QString key;
    QString value;
};

QString At(int line, const QString& text)
{
    return QStringLiteral("line %1: %2").arg(line).arg(text);
}

bool SplitLines(const QString& text, QList<Line>& lines, QString& reason)
{
    QString section;
    int number = 0;
    // raw is taken by value so remove can change it. Because each '\r' is removed, CR LF files
    // read the same as LF files.
    for (QString raw : text.split(QLatin1Char('\n'))) {
        // Skipped lines are counted too, so each reported number matches the line as it appears in
        // the file.
        ++number;
        const QString line = raw.remove(QLatin1Char('\r')).trimmed();
        // Only whole-line comments are skipped; a ';' or '#' after a value stays part of the
        // value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                reason = At(number, QStringLiteral("a section name must end with \"]\""));
                return false;
            }
            // simplified collapses inner whitespace, so "[ form   contact ]" becomes "form
            // contact".
            section = line.mid(1, line.size() - 2).simplified();
            lines.append(Line{number, section, QString(), QString()});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq is -1 when there is no '=' and 0 when the name is empty. A setting before the first
        // header also fails, because section is still empty.
        if (eq <= 0 || section.isEmpty()) {
            reason = At(number, QStringLiteral("expected \"name = value\" inside a section"));
            return false;
        }
        // Only the first '=' splits the line, so a value may contain '='. "Port = 25" gives the
        // key "port" and the value "25".
        lines.append(Line{number, section, line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

bool ReadNumber(const Line& line, qint64 low, qint64 high, qint64& out, QString& reason)
{
    bool ok = false;
    // toLongLong fails on empty or non-numeric text, so ok and the range test cover every bad
    // value with one message.
    const qint64 n = line.value.toLongLong(&ok);
    if (!ok || n < low || n > high) {
        reason = At(line.number, QStringLiteral("%1 must be a whole number from %2 to %3").arg(line.key).arg(low).arg(high));
        return false;
    }
    out = n;
    return true;
}

bool ReadForm(const Line& line, FormSettings& form, QString& reason)
{
    if (line.key == QLatin1String("recipient")) {
        for (const QString& a : line.value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!MailAddressList::IsValidAddress(a.trimmed())) {
                reason = At(line.number, QStringLiteral("\"%1\" is not a valid e-mail address").arg(a.trimmed()));
                return false;
            }
            form.recipients.append(a.trimmed());
        }
    } else if (line.key == QLatin1String("sender")) {
        if (!MailAddressList::IsValidAddress(line.value)) {
            reason = At(line.number, QStringLiteral("sender \"%1\" is not a valid e-mail address").arg(line.value));
            return false;
        }
        // A later sender line replaces an earlier one. The same holds for subject and return.
        form.sender = line.value;
    } else if (line.key == QLatin1String("subject")) {
        form.subject = MailAddressList::HeaderSafe(line.value);
    } else if (line.key == QLatin1String("return")) {
        // The return list is split on single spaces, and empty parts are dropped.
        form.returns = line.value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else {
        reason = At(line.number, QStringLiteral("unknown key \"%1\" in a form section").arg(line.key));
        return false;
    }
    return true;
}

bool ReadSmtp(const Line& line, SmtpSettings& smtp, QString& reason)
{
    qint64 n = 0;
    if (line.key == QLatin1String("host")) {
        smtp.host = line.value;
    } else if (line.key == QLatin1String("port")) {
        // The range check ensures the number fits in an int before it is narrowed.
        if (!ReadNumber(line, 1, 65535, n, reason))
            return false;
        smtp.port = int(n);
    } else if (line.key == QLatin1String("security")) {
        // The value is compared in lowercase, so "STARTTLS" is accepted and
        // TransportSecurityFromText always gets a lowercase word.
        const QString s = line.value.toLower();
        if (s != QLatin1String("none") && s != QLatin1String("starttls") && s != QLatin1String("tls")) {
            reason = At(line.number, QStringLiteral("security must be none, starttls or tls"));
            return false;
        }
        smtp.security = TransportSecurityFromText(s);
    } else if (line.key == QLatin1String("login")) {
        smtp.login = line.value;
    } else if (line.key == QLatin1String("password")) {
        smtp.password = line.value;
    } else if (line.key == QLatin1String("ca_file")) {
        smtp.caFile = line.value;
    } else {
        reason = At(line.number, QStringLiteral("unknown key \"%1\" in [smtp]").arg(line.key));
        return false;
    }
    return true;
}

bool ReadLimits(const Line& line, FormMailConfig& config, QString& reason)
{
    qint64 n = 0;
    if (line.key == QLatin1String("max_request_bytes")) {
        // The request limit runs from 1 KiB to 100 MiB.
        if (!ReadNumber(line, 1024, 100LL * 1024 * 1024, n, reason))
            return false;
        config.maxRequestBytes = n;
    } else if (line.key == QLatin1String("per_address_per_hour")) {
        if (!ReadNumber(line, 1, 1000000, n, reason))
            return false;
        config.perAddressPerHour = int(n);
    } else if (line.key == QLatin1String("spool")) {
        config.spool = line.value;
    } else {
        reason = At(line.number, QStringLiteral("unknown key \"%1\" in [limits]").arg(line.key));
        return false;
    }
    return true;
}

bool ReadLine(const Line& line, FormMailConfig& config, QString& reason)
{
    const QString lower = line.section.toLower();
    // The test for the "form " prefix ignores case, but the id keeps its case from the section
    // text: "[Form Contact]" gives the id "Contact". "[form]" without an id has no space and falls
    // through to the "unknown section" error.
    if (lower.startsWith(QLatin1String("form "))) {
        const QString id = line.section.mid(5).trimmed();
        if (line.key.isEmpty()) {
            // Ids are compared exactly, so "Contact" and "contact" count as two forms.
            if (config.form(id)) {
                reason = At(line.number, QStringLiteral("the form \"%1\" is configured twice").arg(id));
                return false;
            }
            config.forms.append(FormSettings{id, {}, {}, {}, {}});
            return true;
        }
        // A section's header record always comes before its settings and appends its form, so
        // forms.last() is the form of this section.
        return ReadForm(line, config.forms.last(), reason);
    }
    if (line.key.isEmpty()) {
        // A repeated [smtp], [sendmail] or [limits] header is accepted, and its later keys
        // overwrite earlier ones.
        if (lower == QLatin1String("smtp") || lower == QLatin1String("sendmail") || lower == QLatin1String("limits"))
            return true;
        reason = At(line.number, QStringLiteral("unknown section [%1]").arg(line.section));
        return false;
    }
    if (lower == QLatin1String("smtp"))
        return ReadSmtp(line, config.smtp, reason);
    if (lower == QLatin1String("limits"))
        return ReadLimits(line, config, reason);
    // Settings under an unknown section never get this far, because that section's header already
    // failed. So the section here is always [sendmail].
    if (line.key != QLatin1String("path")) {
        reason = At(line.number, QStringLiteral("unknown key \"%1\" in [sendmail]").arg(line.key));
        return false;
    }
    config.sendmailPath = line.value;
    if (!config.sendmailPath.startsWith(QLatin1Char('/'))) {
        reason = At(line.number, QStringLiteral("the sendmail path must be absolute"));
        return false;
    }
    return true;
}

bool Complete(const FormMailConfig& config, bool sendmailSection, QString& reason)
{
    if (config.forms.isEmpty()) {
        reason = QStringLiteral("no [form ...] section");
        return false;
    }
    for (const FormSettings& f : config.forms) {
        // A form with an empty id, no recipient or no sender stops the whole configuration.
        if (f.id.isEmpty() || f.recipients.isEmpty() || f.sender.isEmpty()) {
            reason = QStringLiteral("the form \"%1\" needs a recipient and a sender").arg(f.id);
            return false;
        }
    }
    // A [sendmail] section anywhere in the file selects sendmail and requires its path; otherwise
    // [smtp] must name a host. When both sections are present, the SMTP host is not required.
    if (sendmailSection ? config.sendmailPath.isEmpty() : config.smtp.host.isEmpty()) {
        reason = sendmailSection ? QStringLiteral("[sendmail] needs a path") : QStringLiteral("[smtp] needs a host");
        return false;
    }
    // An empty spool fails here as well, since it does not start with '/'.
    if (!config.spool.startsWith(QLatin1Char('/'))) {
        reason = QStringLiteral("the spool folder must be an absolute path");
        return false;
    }
    return true;
}

} // namespace

// The search is linear and returns the first match. The pointer stays valid only while forms is
// not changed.
const FormSettings* FormMailConfig::form(const QString& id) const
{
    for (const FormSettings& f : forms) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

QString ConfigPath()
{
    // An empty variable counts as unset, so the fixed default path is used.
    const QString named = qEnvironmentVariable("VELMORA_FORMMAIL_CONFIG");
    return named.isEmpty() ? QStringLiteral("/etc/velmora/formmail.conf") : named;
}

bool ParseConfig(const QByteArray& text, FormMailConfig& out, QString& reason)
{
    QList<Line> lines;
    // The file is decoded as UTF-8 before it is split into lines.
    if (!SplitLines(QString::fromUtf8(text), lines, reason))
        return false;
    FormMailConfig config;
    bool sendmailSection = false;
    for (const Line& line : lines) {
        // Once any record is in [sendmail], header included, the flag stays true for the rest of
        // the parse.
        sendmailSection = sendmailSection || line.section.toLower() == QLatin1String("sendmail");
        if (!ReadLine(line, config, reason))
            return false;
    }
    if (!Complete(config, sendmailSection, reason))
        return false;
    // out is untouched on every failure, so a caller's earlier configuration survives a bad file.
    out = config;
    return true;
}

bool LoadConfig(const QString& path, FormMailConfig& out, QString& reason, QString& warning)
{
    QFile file(path);
    struct stat st {};
    // stat follows symbolic links. S_ISREG rejects directories, devices and pipes, and a file that
    // cannot be opened is reported with the same message.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("the configuration %1 cannot be read").arg(path);
        return false;
    }
    // The check uses the mode bits from the stat above, taken before reading.
    if (st.st_mode & S_IWOTH) {
        reason = QStringLiteral("the configuration %1 may be changed by every user of the machine (chmod o-w)").arg(path);
        return false;
    }
    const QByteArray text = file.readAll();
    if (!ParseConfig(text, out, reason)) {
        reason = QStringLiteral("the configuration %1 is not usable: %2").arg(path, reason);
        return false;
    }
    // This is only a warning, and the load still succeeds. warning is left untouched when there is
    // nothing to report.
    if ((st.st_mode & S_IROTH) && !out.smtp.password.isEmpty())
        warning = QStringLiteral("the configuration %1 holds a password and every user of the machine may read it (chmod o-r)").arg(path);
    return true;
}

} // namespace velmora::formmail
