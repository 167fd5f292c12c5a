#pragma once
// The world the kill test's worker runs in: a real Dovecot holding the form's submissions, a real
// aiosmtpd taking the replies, and the test profile written into the data folder; plus what can
// be seen of it between runs (the mailbox, the messages the SMTP server took, the profile's files).

#include "mailsupport/DovecotServer.h"
#include "mailsupport/SmtpServer.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velmora::torture {

// One submission the mailbox was given: its message identifier (the Id it is stored under) and
// the distinct e-mail address of its visitor.
struct Seed {
    QString id;
    QString email;
};

// A message the SMTP server took, in order of arrival.
struct SentMessage {
    QString recipient;
    QString subject;
};

// The profile folder as read between runs.
struct StoreView {
    QHash<QString, int> waiting;      // submtemp.vdb: Id -> lines
    QHash<QString, int> archived;     // dbmain.vdb: Id -> lines
    QHash<QString, int> keptForms;    // submperm.vdb: Id -> lines
    QHash<QString, int> keptReplies;  // replperm.vdb: SubmissionId -> lines
    QHash<QString, int> outbox;       // repltemp.vdb: SubmissionId -> lines
    QStringList badLines;             // lines with the wrong number of fields, files that cannot be read
    QStringList strayFiles;           // files that are not store files (staged, temporary)
    QStringList journalIds;           // replsent.vdb lines
    QMap<QString, QByteArray> files;  // every file with its bytes
};

class TortureWorld {
public:
    TortureWorld();
    TortureWorld(const TortureWorld&) = delete;
    TortureWorld& operator=(const TortureWorld&) = delete;

    // Starts both servers with `seeded` submissions in the mailbox and writes the profile
    // ("DelOrder" "read", both keep settings "yes", a default text template). Why not, or empty.
    [[nodiscard]] QString Start(int seeded);
    // Drops `count` new submissions into the mailbox.
    [[nodiscard]] bool AddSubmissions(int count);

    [[nodiscard]] const QList<Seed>& Seeds() const { return seeds_; }
    // The Id of the submission whose visitor has this address, or empty.
    [[nodiscard]] QString IdOfEmail(const QString& email) const { return idOfEmail_.value(email.toLower()); }
    [[nodiscard]] QString ProfileFolder() const;
    [[nodiscard]] QList<quint16> ServerPorts() const { return {pop3_.plainPort(), smtp_.startTlsPort()}; }

    // Message identifier -> copies still in the mailbox.
    [[nodiscard]] QHash<QString, int> AtSource() const;
    [[nodiscard]] QList<SentMessage> Sent() const;
    [[nodiscard]] StoreView ReadStore() const;

private:
    [[nodiscard]] QByteArray MessageFor(int number);
    [[nodiscard]] bool WriteProfile();

    test::DovecotServer pop3_;
    test::SmtpServer smtp_;
    QString profileId_;
    QList<Seed> seeds_;
    QHash<QString, QString> idOfEmail_;
};

} // namespace velmora::torture
