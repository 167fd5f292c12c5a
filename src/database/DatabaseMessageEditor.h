#pragma once
// The database message editor's commands on a working copy of PreparedMessage: preparing the
// shared editor model for it (asking for the general settings the first time), "Change general
// settings", "Add tag" and "Remove tag" with the two fixed tags, the OK checks and summary, and
// the result. Cancel leaves the caller's message as it was; the source and attachment commands
// are the editor model's.

#include "foundation/RecordKinds.h"

#include <QString>

namespace velmora {

class DbMessageGeneralPort;
class MessageBoxPort;
class MessageEditorModel;
class TagChooserPort;

class DatabaseMessageEditor {
public:
    struct Ports {
        MessageBoxPort& messages;
        DbMessageGeneralPort& general;
        TagChooserPort& tags;
    };

    DatabaseMessageEditor(MessageEditorModel& model, Ports ports);
    DatabaseMessageEditor(const DatabaseMessageEditor&) = delete;
    DatabaseMessageEditor& operator=(const DatabaseMessageEditor&) = delete;

    // Starts editing a copy of message for this profile and outgoing sender.
    void Prepare(const RMailUnitOut& message, const QString& profileId, const QString& serverSenderEmail);

    void ChangeGeneralSettings();
    void AddTag();
    void RemoveTag();
    // The OK checks, each refusal shown; true when the editor may close with "ok".
    [[nodiscard]] bool Accept();
    // The OK button's summary of the message as the editor holds it.
    [[nodiscard]] QString Summary() const;
    // The message as edited: for a text message the text box's text, trimmed, is its Text; an
    // HTML message has neither text nor attachment.
    [[nodiscard]] RMailUnitOut Result() const;

    [[nodiscard]] MessageEditorModel& Model() { return model_; }

private:
    void ApplyGeneral(const struct DbMessageGeneralValues& values);
    [[nodiscard]] QString ChosenTag();

    MessageEditorModel& model_;
    Ports ports_;
    RMailUnitOut working_;
    QString profileId_;
    QString serverSenderEmail_;
};

} // namespace velmora
