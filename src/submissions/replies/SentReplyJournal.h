#pragma once
// A small file beside repltemp.vdb ("replsent.vdb") that lists every reply the server has accepted
// in a sending run that has not been filed yet, one line "replyId<0x03>submissionId" each. A line
// is appended the moment the server accepts the reply, before the next message goes out, and
// flushed to disk before the one after it (SentReplyJournalWriter), so a run cut short by a crash
// of the program leaves its accepted replies listed (a power cut: all but the last two at most);
// the next opening of operator mode (or the next "Send replies") files them without sending them
// again.
// The journal is removed only by the store commit that files its replies, and a run starts only
// when there is no journal (its replies are filed first), so a torn line is always the last.

#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora {

class SentReplyJournal {
public:
    struct Entry {
        QString replyId;
        QString submissionId; // empty in a line written before submissions were journalled
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The journal of the profile folder that holds repltemp.vdb.
    explicit SentReplyJournal(const QString& profileFolder);

    [[nodiscard]] const QString& Path() const { return path_; }
    // Appends one line durably (write, then fdatasync); empty on success, else the text of the
    // error, "The file … could not be written: …".
    [[nodiscard]] QString Append(const QString& replyId, const QString& submissionId) const;
    // The lines listed, in order; a last line without its line end (torn by a crash) and empty
    // lines are left out. Nothing when there is no journal. Throws StoreReadError when the
    // journal exists but cannot be read.
    [[nodiscard]] QList<Entry> Entries() const;
    [[nodiscard]] bool Exists() const;

    static constexpr const char* FileName = "replsent.vdb";

private:
    QString path_;
};

// Writes the journal of one sending run. Each line is written at once (write(2)), before the next
// message goes out: from then on a crash of the program cannot lose it. Making it durable
// (fdatasync, and the folder entry of a journal this run created) happens on a worker thread, so
// the disk's flush overlaps the sending of the next message; one flush covers every line written
// before it began. WaitDurable tells when a line has reached the disk.
class SentReplyJournalWriter {
public:
    explicit SentReplyJournalWriter(const SentReplyJournal& journal);
    ~SentReplyJournalWriter(); // flushes what is written, then ends the worker
    SentReplyJournalWriter(const SentReplyJournalWriter&) = delete;
    SentReplyJournalWriter& operator=(const SentReplyJournalWriter&) = delete;

    // Appends one line; empty on success, else "The file … could not be written: …" (also for a
    // flush that failed meanwhile). After an error nothing more is written.
    [[nodiscard]] QString Append(const QString& replyId, const QString& submissionId);
    // Waits until the first `count` lines are durable; empty, or the error that stopped them.
    [[nodiscard]] QString WaitDurable(qsizetype count);
    [[nodiscard]] qsizetype Written() const;

private:
    void Flush();

    QString path_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    qsizetype written_ = 0;
    qsizetype durable_ = 0;
    bool created_ = false;  // this run made the file: its folder entry is flushed once too
    bool stopping_ = false;
    QString error_;
    std::thread worker_; // started with the first line
};

} // namespace velmora
