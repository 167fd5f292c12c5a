#pragma once
// A small file beside repltemp.vdb ("replsent.vdb") that lists every reply the server has accepted
// in a sending run that has not been filed yet, one line "replyId<0x03>submissionId" each. A line
// is appended and flushed to disk the moment the server accepts the reply, before the next
// message goes out, so a run cut short by a crash leaves its accepted replies listed; the next
// opening of operator mode (or the next "Send replies") files them without sending them again.
// The journal is removed only by the store commit that files its replies, and a run starts only
// when there is no journal (its replies are filed first), so a torn line is always the last.

#include <QList>
#include <QString>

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

} // namespace velmora
