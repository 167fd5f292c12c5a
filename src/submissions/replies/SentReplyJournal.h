#pragma once
// A small file beside repltemp.vdb ("replsent.vdb") that lists, one per line, the Id of every
// reply the server has accepted in a sending run that has not been filed yet. Each Id is appended
// the moment the server accepts the reply, so a run cut short by a crash leaves the accepted
// replies listed; the next opening of operator mode files them without sending them again.

#include <QSet>
#include <QString>
#include <QStringList>

namespace velmora {

class SentReplyJournal {
public:
    // The journal of the profile folder that holds repltemp.vdb.
    explicit SentReplyJournal(const QString& profileFolder);

    [[nodiscard]] const QString& Path() const { return path_; }
    // Appends one Id; false when the line could not be written.
    [[nodiscard]] bool Append(const QString& replyId) const;
    // The Ids listed, empty when there is no journal.
    [[nodiscard]] QSet<QString> Ids() const;
    // Notes that these replies' kept copies are in replperm.vdb, so that filing them again after a
    // failed later write does not keep them twice; false when the note could not be written.
    [[nodiscard]] bool MarkKept(const QStringList& replyIds) const;
    // The replies noted by MarkKept.
    [[nodiscard]] QSet<QString> KeptIds() const;
    // Removes the journal once its replies are filed; false when it stays.
    [[nodiscard]] bool Clear() const;

    static constexpr const char* FileName = "replsent.vdb";

private:
    QString path_;
};

} // namespace velmora
