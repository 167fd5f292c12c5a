/*
 * Sets up the kill test's world and reads it back between runs. Start makes the profile Id first,
 * since the generated message bodies carry it. It then starts the SMTP server, seeds the POP3
 * mailbox with generated sign-up messages, and writes a profile that points at both servers. Every
 * generated message is kept as a Seed with its Id and e-mail, so a recipient at the SMTP server
 * leads back to its submission. ReadStore counts each mail file's lines per Id, checking field
 * counts against the codec. It also returns every file in the profile folder with its bytes and
 * flags names outside the known store files.
 */
#include "TortureWorld.h"

#include "TortureProtocol.h"

#include "foundation/PasswordVault.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "foundation/StoreError.h"
#include "foundation/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velmora::torture {

namespace {

// The server offers AUTH but does not ask for it; the route sends without logging in.
const QString SmtpUser = QStringLiteral("owner");
const QString SmtpPassword = QStringLiteral("Sm7p-secret");

// Field counts of the kinds in the mail files, from the codec itself.
template <class R>
qsizetype FieldCount()
{
    // Encodes a cleared record with only its Id set and counts the terminators, so the expected
    // field count follows the codec and ReadMailFile can compare each line against it.
    R record = ClearRecord<R>();
    record.Id = QStringLiteral("x");
    return EncodeRecord(record).count(FieldTerminator);
}

struct FileKind {
    QLatin1String name;
    qsizetype fields;
    // Member pointer choosing the StoreView map that this kind's lines are counted into.
    QHash<QString, int> StoreView::*byId; // counted by the first field (or SubmissionId)
    // True for the reply files: their lines are counted by the second piece instead of the first.
    bool bySubmission;
};

QList<FileKind> MailFiles()
{
    return {
        {StoreFileName::SubmTemp, FieldCount<RMailUnitIn>(), &StoreView::waiting, false},
        {StoreFileName::DbMain, FieldCount<RDatabaseUnit>(), &StoreView::archived, false},
        {StoreFileName::SubmPerm, FieldCount<RMailUnitIn>(), &StoreView::keptForms, false},
        {StoreFileName::ReplPerm, FieldCount<RMailUnitOut>(), &StoreView::keptReplies, true},
        {StoreFileName::ReplTemp, FieldCount<RMailUnitOut>(), &StoreView::outbox, true},
    };
}

// Built once; any name in the profile folder that is not in this list is reported as a stray file.
const QStringList& StoreFileNames()
{
    static const QStringList names{
        StoreFileName::GeneralSet, StoreFileName::FormStruct, StoreFileName::Pop3, StoreFileName::Smtp,
        StoreFileName::ReplyTemplates, StoreFileName::SubmTemp, StoreFileName::SubmPerm, StoreFileName::ReplTemp,
        StoreFileName::ReplPerm, StoreFileName::DbMain, QStringLiteral("replsent.vdb"),
        // forms stored by a receive that deletes at the server, until the server has deleted them
        QStringLiteral("srcdel.vdb"),
        // the Id index of dbmain.vdb (derived: a stale one is written anew by the next receive)
        QStringLiteral("dbmain.idx")};
    return names;
}

void ReadMailFile(const QString& folder, const FileKind& kind, StoreView& view)
{
    // A file that cannot be loaded gives one bad-line entry with the exception text and no counts
    // for that kind.
    LineList lines;
    try {
        lines = LoadLineList(JoinPath(folder, kind.name));
    } catch (const std::exception& e) {
        view.badLines.append(QString::fromUtf8(e.what()));
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype fields = line.count(FieldTerminator);
        // A line must hold exactly the kind's terminator count and end with one. E.g. for a kind
        // of 5 fields, a line with 4 terminators is reported as "line i has 4 fields of 5" with
        // its first 60 characters, and it is not counted.
        if (fields != kind.fields || !line.endsWith(FieldTerminator)) {
            view.badLines.append(QStringLiteral("%1 line %2 has %3 fields of %4: %5")
                                     .arg(kind.name).arg(i + 1).arg(fields).arg(kind.fields).arg(line.left(60)));
            continue;
        }
        const QStringList pieces = line.split(FieldTerminator);
        // Counting per key, not setting it, makes a record stored twice show up as 2.
        ++(view.*kind.byId)[pieces.at(kind.bySubmission ? 1 : 0)];
    }
}

} // namespace

TortureWorld::TortureWorld() : smtp_(SmtpUser, SmtpPassword) {}

// Returns the first failure, prefixed with the server it came from, or an empty string when both
// servers run and the profile was written.
QString TortureWorld::Start(int seeded)
{
    profileId_ = NewRecordId(); // the bodies carry it
    if (!smtp_.start())
        return QStringLiteral("aiosmtpd: ") + smtp_.error();
    if (const QString why = pop3_.startSeeded(seeded, [this](int i) { return MessageFor(i); }); !why.isEmpty())
        return QStringLiteral("dovecot: ") + why;
    return WriteProfile() ? QString() : QStringLiteral("the profile could not be written");
}

bool TortureWorld::AddSubmissions(int count)
{
    // Numbers go on from the seeds made so far, so new messages never reuse an earlier number; the
    // first failed add stops the loop and returns false.
    for (int i = 0; i < count; ++i)
        if (!pop3_.addMessage(MessageFor(int(seeds_.size()))))
            return false;
    return true;
}

QByteArray TortureWorld::MessageFor(int number)
{
    // The Message-Id joins the number and four random letters; the e-mail differs per number and
    // is lower case, which IdOfEmail's lowercased lookup needs. Seats cycle 1 to 4: number 6 gives
    // 1 + 6 % 4 = 3.
    const Seed seed{QStringLiteral("<t%1.%2@torture.example>").arg(number).arg(RandomLetters(4)),
                    QStringLiteral("visitor%1@torture.example").arg(number)};
    seeds_.append(seed);
    idOfEmail_.insert(seed.email, seed.id);
    const QString body = QStringLiteral("Sign-up form\r\n<!tbID>%1</!tbID>\r\n<!email>%2</!email>\r\n"
                                        "<!name>Visitor %3</!name>\r\n<!seats>%4</!seats>\r\n")
                             .arg(profileId_, seed.email)
                             .arg(number)
                             .arg(1 + number % 4);
    return (QStringLiteral("From: Web form <forms@torture.example>\r\nTo: owner@torture.example\r\n"
                           "Date: Mon, 14 Dec 2026 09:30:00 +0000\r\nMessage-Id: %1\r\nSubject: Sign-up\r\n"
                           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n")
                .arg(seed.id)
            + body)
        .toUtf8();
}

bool TortureWorld::WriteProfile()
{
    const RProfileUnit profile{profileId_, QStringLiteral("Spring sign-ups"), QString(), {}, {}, {}};
    SettingsList app;
    // The app settings make this profile the default, so the worker's opening finds it.
    app.SetValue(QString(SettingName::ProDefault), profileId_);
    SettingsList settings;
    settings.SetValue(QString(SettingName::KeepInput), QStringLiteral("yes"));
    settings.SetValue(QString(SettingName::KeepOutput), QStringLiteral("yes"));
    settings.SetValue(QString(SettingName::DelOrder), QStringLiteral("read"));
    const RFormStructUnit email{QStringLiteral("email"), QStringLiteral("E-mail"), {}, {}};
    const RFormStructUnit name{QStringLiteral("name"), QStringLiteral("Name"), {}, {}};
    const RPOP3Host in{QStringLiteral("pop1"), QStringLiteral("Form mailbox"), QStringLiteral("127.0.0.1"),
                       pop3_.plainPort(), test::DovecotServer::login(), ProtectPassword(test::DovecotServer::password()),
                       QStringLiteral("yes"), QStringLiteral("none")};
    const RSMTPHost out{QStringLiteral("smtp1"), QStringLiteral("Form outbox"), QStringLiteral("127.0.0.1"),
                        smtp_.startTlsPort(), QString(), QString(), QStringLiteral("Velmora"),
                        QStringLiteral("yes"), QStringLiteral("owner@torture.example"), QStringLiteral("none")};
    const RReplyUnit reply{QStringLiteral("t1"), QStringLiteral("Thanks"), ReplySubject,
                           QStringLiteral("Dear <!=name>,\r\nwe have kept <!=seats> seat(s) for you."),
                           QStringLiteral("owner@torture.example"), QStringLiteral("Spring workshops"), QString(),
                           QString(), QStringLiteral("text"), QStringLiteral("yes")};
    // The chain stops at the first save that fails and returns false.
    return EnsureProfileFolder(profileId_) && SaveProfileList({EncodeRecord(profile)}) && SaveAppSettings(app)
        && SaveProfileSettings(profileId_, settings) && SaveFormStruct(profileId_, {EncodeRecord(email), EncodeRecord(name)})
        && SavePop3List(profileId_, {EncodeRecord(in)}) && SaveSmtpList(profileId_, {EncodeRecord(out)})
        && SaveReplyTemplates(profileId_, {EncodeRecord(reply)});
}

QString TortureWorld::ProfileFolder() const
{
    return velmora::ProfileFolder(profileId_);
}

QHash<QString, int> TortureWorld::AtSource() const
{
    // Takes the first Message-Id header per message, matched case-insensitively at a line start
    // and allowing a trailing CR; messages without one are all counted under a single placeholder
    // key.
    static const QRegularExpression messageId(QStringLiteral("^Message-Id: (\\S+)\\r?$"),
                                              QRegularExpression::MultilineOption
                                                  | QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> ids;
    for (const QByteArray& raw : pop3_.storedMessages()) {
        const QRegularExpressionMatch match = messageId.match(QString::fromUtf8(raw));
        ++ids[match.hasMatch() ? match.captured(1) : QStringLiteral("(no Message-Id)")];
    }
    return ids;
}

QList<SentMessage> TortureWorld::Sent() const
{
    QList<SentMessage> sent;
    for (const test::ReceivedSmtpMessage& m : smtp_.messages())
        sent.append({m.rcptTos.join(u','), m.summary.value(QStringLiteral("subject")).toString()});
    return sent;
}

StoreView TortureWorld::ReadStore() const
{
    StoreView view;
    const QString folder = ProfileFolder();
    for (const FileKind& kind : MailFiles())
        ReadMailFile(folder, kind, view);
    const QDir dir(folder);
    // Hidden and system files are listed too, so they can be reported as stray; an unreadable file
    // is kept with placeholder bytes so the before/after file comparison still sees it.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!StoreFileNames().contains(name))
            view.strayFiles.append(name);
        QFile file(dir.filePath(name));
        view.files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    try {
        // The journal is read as plain lines with empty ones skipped; a load failure becomes a
        // bad-line entry.
        for (const QString& line : LoadLineList(dir.filePath(QStringLiteral("replsent.vdb"))))
            if (!line.isEmpty())
                view.journalIds.append(line);
    } catch (const std::exception& e) {
        view.badLines.append(QString::fromUtf8(e.what()));
    }
    return view;
}

} // namespace velmora::torture
