/*
 * Writes the demo profile through the profile store in a fixed order. Write makes a new record Id
 * first, because every later save is filed under id_. It then saves the profile list and
 * application settings, the profile settings, the form structure, the server records and the reply
 * templates. The chain stops at the first step that fails, and Fail turns the failing item into
 * the message that error() returns. Each record gets its own NewRecordId.
 */
#include "DemoProfile.h"

#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "foundation/TextUtils.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::demo {
namespace {

// Its <!=...> tags use the same names as the form fields that Write saves.
const QString TextTemplate = QStringLiteral(
    "Dear <!=name>,\r\n\r\n"
    "thank you for signing up for \"<!=workshop>\" on <!=date>. We have kept <!=seats> seat(s) for you.\r\n\r\n"
    "Your message to us:\r\n<!=message>\r\n\r\n"
    "The workshop starts at 10:00 in the Old Mill, Mill Lane 12. Please be there ten minutes early.\r\n"
    "If you cannot come, just answer this e-mail.\r\n\r\n"
    "See you soon,\r\nThe spring workshops team\r\n");

const QString HtmlPage = QStringLiteral(
    "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Programme and directions</title></head>\r\n"
    "<body style=\"font-family:sans-serif;color:#223\">\r\n"
    "<h1 style=\"color:#316AC5\">Spring workshops: programme and directions</h1>\r\n"
    "<p>Thank you for your interest. Every workshop day runs like this:</p>\r\n"
    "<table cellpadding=\"4\"><tr><td>10:00</td><td>Welcome, coffee and tea</td></tr>\r\n"
    "<tr><td>10:30</td><td>First session</td></tr><tr><td>12:30</td><td>Lunch (vegetarian and gluten-free on request)</td></tr>\r\n"
    "<tr><td>13:30</td><td>Second session</td></tr><tr><td>16:00</td><td>Show and tell, goodbye</td></tr></table>\r\n"
    "<h2>How to find us</h2><p>The Old Mill, Mill Lane 12: ten minutes on foot from the station, parking behind the mill.</p>\r\n"
    "<p>Questions? Simply answer this e-mail.</p>\r\n</body></html>\r\n");

// The third member stays empty; the fourth is "no" only for fields passed added=true, so email and
// name leave it empty.
RFormStructUnit Field(const char* name, const char* title, bool added)
{
    return {QString::fromUtf8(name), QString::fromUtf8(title), QString(), added ? QStringLiteral("no") : QString()};
}

} // namespace

DemoProfile::DemoProfile(DemoServers servers, QString htmlPagePath)
    : servers_(std::move(servers)), htmlPagePath_(std::move(htmlPagePath))
{
}

bool DemoProfile::Fail(const QString& what)
{
    // Only the last failure is kept; what names the item, so a message reads "cannot write the
    // profile settings".
    error_ = QStringLiteral("cannot write %1").arg(what);
    return false;
}

bool DemoProfile::Write()
{
    id_ = NewRecordId();
    // The folder must exist before any per-profile file is saved into it.
    if (!EnsureProfileFolder(id_))
        return Fail(QStringLiteral("the profile folder %1").arg(ProfileFolder(id_)));
    if (!WriteProgramFiles())
        return false;
    SettingsList settings;
    settings.SetValue(QString(SettingName::KeepInput), QStringLiteral("yes"));
    settings.SetValue(QString(SettingName::KeepOutput), QStringLiteral("yes"));
    settings.SetValue(QString(SettingName::DelOrder), QStringLiteral("no"));
    if (!SaveProfileSettings(id_, settings))
        return Fail(QStringLiteral("the profile settings"));
    // The six field names match the fields of DemoVisitor.
    const LineList fields{EncodeRecord(Field("email", "E-mail", false)), EncodeRecord(Field("name", "Name", false)),
                          EncodeRecord(Field("workshop", "Workshop", true)), EncodeRecord(Field("date", "Preferred date", true)),
                          EncodeRecord(Field("seats", "Seats", true)), EncodeRecord(Field("message", "Message", true))};
    if (!SaveFormStruct(id_, fields))
        return Fail(QStringLiteral("the web form structure"));
    return WriteServers() && WriteTemplates();
}

bool DemoProfile::WriteProgramFiles()
{
    // The last three members are left empty.
    const RProfileUnit profile{id_, QString::fromUtf8(Name),
                               QStringLiteral("Sign-ups for the spring workshops, collected from the demo mailbox."), {}, {}, {}};
    if (!SaveProfileList({EncodeRecord(profile)}))
        return Fail(QStringLiteral("the profile list"));
    SettingsList app;
    app.SetValue(QString(SettingName::IniWidth), QStringLiteral("900"));
    app.SetValue(QString(SettingName::IniHeight), QStringLiteral("640"));
    // ProDefault is set to the new Id, which makes the demo profile the primary one.
    app.SetValue(QString(SettingName::ProDefault), id_);
    if (!SaveAppSettings(app))
        return Fail(QStringLiteral("the application settings"));
    return true;
}

bool DemoProfile::WriteServers()
{
    // Both servers are reached on the loopback address with security "none"; their ports and
    // logins come from the running fixtures through servers_.
    const RPOP3Host in{NewRecordId(), QStringLiteral("Demo mailbox (Dovecot on this computer)"), QStringLiteral("127.0.0.1"),
                       servers_.pop3Port, servers_.pop3Login, servers_.pop3Password, QStringLiteral("yes"), QStringLiteral("none")};
    if (!SavePop3List(id_, {EncodeRecord(in)}))
        return Fail(QStringLiteral("the incoming mail sources"));
    const RSMTPHost out{NewRecordId(), QStringLiteral("Demo outbox (aiosmtpd on this computer)"), QStringLiteral("127.0.0.1"),
                        servers_.smtpPort, servers_.smtpLogin, servers_.smtpPassword, QStringLiteral("Velmora"),
                        QStringLiteral("yes"), QString::fromUtf8(SenderEmail), QStringLiteral("none")};
    if (!SaveSmtpList(id_, {EncodeRecord(out)}))
        return Fail(QStringLiteral("the outgoing mail routes"));
    return true;
}

bool DemoProfile::WriteTemplates()
{
    // The page's folder is made first; if that or the write fails, the message names the page
    // path.
    if (!QDir().mkpath(QFileInfo(htmlPagePath_).absolutePath()) || !WriteWholeFile(htmlPagePath_, HtmlPage))
        return Fail(htmlPagePath_);
    const QString sender = QString::fromUtf8(SenderEmail);
    // The text template carries its body inline and ends with "yes"; the HTML one has no body,
    // takes its page from htmlPagePath_ and ends with "no".
    const RReplyUnit text{NewRecordId(), QStringLiteral("Booking confirmation"), QStringLiteral("Your place at the spring workshops"),
                          TextTemplate, sender, QStringLiteral("Spring workshops"), QString(), QString(),
                          QStringLiteral("text"), QStringLiteral("yes")};
    const RReplyUnit html{NewRecordId(), QStringLiteral("Programme and directions (HTML)"), QStringLiteral("Programme and directions"),
                          QString(), sender, QStringLiteral("Spring workshops"), QString(), htmlPagePath_,
                          QStringLiteral("html"), QStringLiteral("no")};
    if (!SaveReplyTemplates(id_, {EncodeRecord(text), EncodeRecord(html)}))
        return Fail(QStringLiteral("the reply templates"));
    return true;
}

} // namespace velmora::demo
