#pragma once
// The spool: one file per accepted submission, holding its envelope and message, written
// atomically (temporary name, fsync, rename, fsync of the folder) with mode 0600. A file is removed
// only after the mail server accepted its message. Every file is locked (flock) by the process
// sending it, so the request that wrote it and any number of concurrent flushes never send one
// file twice; a crash after the server's acceptance and before the removal sends it once more
// (with the same Message-ID, by which the receiving program knows it).

#include "mail/message/MimeWriter.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmora::formmail {

using MailSender = std::function<MailResult(const ComposedMail&)>;

// One spool file, open and locked by this process until it is removed or dropped.
class SpoolEntry {
public:
    SpoolEntry(QString folder, QString path, int fd);
    ~SpoolEntry();
    SpoolEntry(const SpoolEntry&) = delete;
    SpoolEntry& operator=(const SpoolEntry&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }
    // Removes the file (and makes the removal durable). False with reason on failure.
    [[nodiscard]] bool remove(QString& reason);

private:
    QString folder_;
    QString path_;
    int fd_;
};

struct FlushResult {
    int sent = 0;
    int left = 0;       // files still in the spool afterwards (held by others included)
    QString error;      // the first failure, empty when none
};

class Spool {
public:
    explicit Spool(QString folder) : folder_(std::move(folder)) {}

    [[nodiscard]] const QString& folder() const { return folder_; }
    // Makes the folder (mode 0700) when it is missing.
    [[nodiscard]] bool prepare(QString& reason) const;
    // Writes the mail durably and keeps the new file locked for the caller.
    [[nodiscard]] std::unique_ptr<SpoolEntry> add(const ComposedMail& mail, QString& reason) const;
    // Sends every file no other process holds, oldest first, removing each once it is sent; stops
    // at the first failure.
    [[nodiscard]] FlushResult flush(const MailSender& send) const;
    // The files waiting (names ending in ".mail").
    [[nodiscard]] QStringList waiting() const;

    // The spool file's text for a mail, and back.
    [[nodiscard]] static QByteArray Serialize(const ComposedMail& mail);
    [[nodiscard]] static bool Deserialize(const QByteArray& text, ComposedMail& mail);

private:
    QString folder_;
};

} // namespace velmora::formmail
