/*
 * Builds and resets the benchmark profiles that sit beside a large archive. PrepareProfile names a
 * profile after its record count, makes its folder, has EnsureArchive write or reuse the archive,
 * then writes settings, one outgoing host, a POP3 host and empty waiting lists. The file sizes it
 * records in facts are what RestoreArchive cuts the archive back to between runs. The generators
 * make waiting forms, replies and raw messages numbered by index, so that a reply and its form
 * share an index. ShellRig::Choose makes one profile the current one.
 */
#include "bench/archive/ScaleRig.h"

#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "foundation/SettingsList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace velmora::bench {

namespace {

const QString Pop3Login = QStringLiteral("form");
const QString Pop3Password = QStringLiteral("Pa55-w0rd");

// Setup failures throw with the text of the step that failed, so preparation stops at the first
// failing step.
void Require(bool ok, const QString& what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

} // namespace

QString ScaleProfile::File(const QString& name) const
{
    return QDir(folder).filePath(name);
}

// Only the Id and a name carrying the record count are filled, encoded as the single line that
// ShellRig::Choose puts in the profile list.
QString ScaleProfile::ProfileLine() const
{
    RProfileUnit unit;
    unit.Id = id;
    unit.Name = QStringLiteral("Archive of %1 records").arg(size.records);
    return EncodeRecord(unit);
}

void ScaleProfile::RestoreArchive() const
{
    // Deletes any files matching commit.vdb*, *.new or *.add in the profile folder before the
    // archive files are cut back.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("commit.vdb*"), QStringLiteral("*.new"),
                                                       QStringLiteral("*.add")},
                                                      QDir::Files))
        QFile::remove(File(name));
    // Truncating to the sizes recorded at preparation drops whatever was appended since; the move
    // benchmark measures growth against the same recorded database size.
    Require(QFile::resize(DbMain(), facts.databaseBytes) && QFile::resize(SubmPerm(), facts.keptBytes),
            QStringLiteral("cannot restore the archive in ") + folder);
}

// Replaces the whole POP3 list with a single default host on the loopback address at the given
// port, with no security.
void ScaleProfile::UsePop3(quint16 port) const
{
    RPOP3Host host;
    host.Id = QStringLiteral("p1");
    host.Name = QStringLiteral("Local Dovecot");
    host.Host = QStringLiteral("127.0.0.1");
    host.Port = port;
    host.Login = Pop3Login;
    host.Password = Pop3Password;
    host.Default = QStringLiteral("yes");
    host.Security = QStringLiteral("none");
    Require(SavePop3List(id, {EncodeRecord(host)}), QStringLiteral("cannot write pop3.vdb"));
}

// Writes both lists together; two empty lists clear the waiting forms and replies, as each
// benchmark does when it finishes.
void ScaleProfile::SaveWaiting(const QStringList& submissions, const QStringList& replies) const
{
    Require(SaveSubmissions(id, submissions) && SaveReplies(id, replies),
            QStringLiteral("cannot write the waiting forms of ") + id);
}

ScaleProfile PrepareProfile(const ArchiveSize& size)
{
    ScaleProfile profile;
    // The Id depends only on the record count, so one count always maps to the same folder across
    // runs and a kept archive can be found again.
    profile.id = QStringLiteral("scale%1").arg(size.records);
    profile.size = size;
    Require(EnsureProfileFolder(profile.id), QStringLiteral("cannot make the profile folder"));
    profile.folder = ProfileFolder(profile.id);
    QElapsedTimer clock;
    clock.start();
    profile.facts = EnsureArchive(profile.folder, profile.id, size);
    // Prints only when the archive was written anew, not when it was reused.
    if (!profile.facts.reused)
        std::printf("archive of %lld records written in %.1f s: dbmain.vdb %.0f MB, submperm.vdb %.0f MB\n",
                    size.records, double(clock.elapsed()) / 1e3, double(profile.facts.databaseBytes) / 1e6,
                    double(profile.facts.keptBytes) / 1e6);
    SettingsList settings;
    settings.SetValue(SettingName::DelOrder, QStringLiteral("no"));
    settings.SetValue(SettingName::KeepInput, QStringLiteral("yes"));
    Require(SaveProfileSettings(profile.id, settings), QStringLiteral("cannot write generalset.vdb"));
    RSMTPHost smtp;
    smtp.Id = QStringLiteral("s1");
    smtp.Name = QStringLiteral("Out");
    smtp.Host = QStringLiteral("127.0.0.1");
    smtp.Port = 25;
    smtp.Default = QStringLiteral("yes");
    smtp.SenderEmail = QStringLiteral("owner@shop-example.com");
    Require(SaveSmtpList(profile.id, {EncodeRecord(smtp)}), QStringLiteral("cannot write smtp.vdb"));
    profile.UsePop3(110);
    // Ends with empty waiting lists, so a fresh profile starts with no forms.
    profile.SaveWaiting({}, {});
    return profile;
}

ArchiveSize Doubled(const ArchiveSize& size)
{
    // Doubles both the records and the kept bytes: {1,000,000, 300} gives {2,000,000, 600}.
    return {size.records * 2, size.keptBytes * 2};
}

QStringList WaitingSubmissions(const QString& profileId, int count)
{
    QStringList lines;
    lines.reserve(count);
    // Form i gets an Id, address and name numbered i, which WaitingReplies also uses. Every fifth
    // form (i % 5 == 0) is marked replied, the same forms that get replies with replyEvery 5.
    for (int i = 0; i < count; ++i) {
        RMailUnitIn s;
        s.Id = QStringLiteral("<waiting.%1@webform.shop-example.com>").arg(i);
        s.Email = QStringLiteral("waiting.visitor%1@example.org").arg(i);
        s.Name = QStringLiteral("Waiting Visitor %1").arg(i);
        s.Subject = QStringLiteral("Web form submission");
        // Minutes cycle with i % 60 and seconds with i % 59, so neighbouring forms get different
        // times.
        s.Date = QDateTime(QDate(2026, 3, 14), QTime(9, i % 60, i % 59));
        s.Replied = i % 5 == 0 ? QStringLiteral("yes") : QStringLiteral("no");
        s.Body = QStringLiteral("<!tbID>%1</!tbID>\r\n<!email>%2</!email>\r\n<!name>%3</!name>\r\n"
                                "<!phone>+49 30 %4</!phone>\r\n<!message>Please call me back about order %4. "
                                "We would like to book two rooms from Monday.</!message>\r\n")
                     .arg(profileId, s.Email, s.Name)
                     .arg(i);
        lines.append(EncodeRecord(s));
    }
    return lines;
}

QStringList WaitingReplies(const QString& profileId, int count, int replyEvery)
{
    QStringList lines;
    // One reply per replyEvery forms, starting at form 0: a count of 100,000 with replyEvery 5
    // gives replies to forms 0, 5, 10 and so on, 20,000 in all, each pointing at the Id and
    // address of its form.
    for (int i = 0; i < count; i += replyEvery) {
        RMailUnitOut r;
        r.Id = QStringLiteral("r%1").arg(i);
        r.SubmissionId = QStringLiteral("<waiting.%1@webform.shop-example.com>").arg(i);
        r.ProfileId = profileId;
        r.RecipientEmail = QStringLiteral("waiting.visitor%1@example.org").arg(i);
        r.Subject = QStringLiteral("Your booking");
        r.Text = QStringLiteral("Dear visitor,\r\nthank you for your order. We will call you back tomorrow.");
        r.Format = QStringLiteral("text");
        lines.append(EncodeRecord(r));
    }
    return lines;
}

// The Message-Id uses the "new." prefix rather than "waiting.", so none of these messages match a
// waiting form's Id; the body carries the profile Id in its tbID tag.
QByteArray SubmissionMessage(const QString& profileId, int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray email = "new.visitor" + n + "@example.org";
    return "From: Web form <forms@shop-example.com>\r\nTo: owner@shop-example.com\r\n"
           "Date: Sat, 14 Mar 2026 09:30:00 +0100\r\nMessage-Id: <new."
        + n + "@webform.shop-example.com>\r\nSubject: Web form submission " + n
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n\r\n<!tbID>"
        + profileId.toLatin1() + "</!tbID>\r\n<!email>" + email + "</!email>\r\n<!name>New Visitor " + n
        + "</!name>\r\n<!phone>+49 30 " + n + "</!phone>\r\n<!message>Gr=C3=BC=C3=9Fe, please call me back about order "
        + n + ". We would like to book two rooms from Monday.</!message>\r\n";
}

void ShellRig::Choose(const ScaleProfile& profile)
{
    // Replaces any earlier profile list with this one profile and selects it at index 0.
    state.ProfileList = {profile.ProfileLine()};
    state.CurrentProfileIndex = 0;
}

} // namespace velmora::bench
