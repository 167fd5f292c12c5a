#pragma once
// The fields of a message record that the message editors change: a reply template
// (RReplyUnit), a reply or a database message (RMailUnitOut) all have them.

#include "foundation/RecordKinds.h"

#include <QString>

namespace velmora {

struct EditorMessage {
    QString SenderEmail, SenderName, Subject, Text, Attachment, HtmlPage, Format;
    bool operator==(const EditorMessage&) const = default;

    [[nodiscard]] bool IsHtml() const { return Format == QLatin1String("html"); }

    template <class Record>
    [[nodiscard]] static EditorMessage Of(const Record& r)
    {
        return {r.SenderEmail, r.SenderName, r.Subject, r.Text, r.Attachment, r.HtmlPage, r.Format};
    }
    // Copies the fields into a record of either kind, leaving its other fields as they are.
    template <class Record>
    void StoreIn(Record& r) const
    {
        r.SenderEmail = SenderEmail;
        r.SenderName = SenderName;
        r.Subject = Subject;
        r.Text = Text;
        r.Attachment = Attachment;
        r.HtmlPage = HtmlPage;
        r.Format = Format;
    }
};

} // namespace velmora
