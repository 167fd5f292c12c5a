#pragma once
// The model shared by the message editors (reply templates, replies, database messages): one
// message record's editable fields, the text box's contents, which of the two pages shows (the
// text box, or the browser view of the HTML page), which commands are offered, and the commands
// that change them. The windows are passive views: they show what the model holds, hand typed
// text and caret clicks back, and run the commands.
//
// The text is held as the text box holds it, with LF line ends; StoredText() gives it with CR LF
// for the record.

#include "composer/EditorMessage.h"

#include <QObject>
#include <QString>

namespace velmora {

class CaretMemory;
class FileChooserPort;
class MessageBoxPort;

class MessageEditorModel : public QObject {
    Q_OBJECT
public:
    enum class Page { Text, Html };

    struct Options {
        bool tagCommands = false;            // the editor has "Add tag" / "Remove tag"
        bool recordsCaret = false;           // cursor moves in the text box feed the caret memory
        QString removeAttachmentQuestion;    // asked before the attachment is removed
        bool sourceCommandsFocusText = true; // "Use text file" / "Start from scratch" focus the text box
    };
    struct Ports {
        MessageBoxPort& messages;
        FileChooserPort& files;
        CaretMemory& caret;
    };

    MessageEditorModel(Options options, Ports ports, QObject* parent = nullptr);

    // Prepares the editor for a record: its fields, the text box's text, and the page and
    // commands of its format.
    void Load(const EditorMessage& message, const QString& text);

    [[nodiscard]] const EditorMessage& Message() const { return message_; }
    // The fields that commands outside the model change (sender, subject, ...).
    [[nodiscard]] EditorMessage& EditMessage() { return message_; }
    [[nodiscard]] const QString& Text() const { return text_; }
    // The text box's text with CR LF line ends, trimmed: what a text record stores.
    [[nodiscard]] QString StoredText() const;
    [[nodiscard]] Page CurrentPage() const { return page_; }
    [[nodiscard]] bool TagCommandsVisible() const { return options_.tagCommands && page_ == Page::Text; }
    [[nodiscard]] bool AttachmentCommandsVisible() const { return page_ == Page::Text; }
    [[nodiscard]] bool HasTagCommands() const { return options_.tagCommands; }
    // True while typed text would not be used (a reply to all forms filled from a template).
    [[nodiscard]] bool TextReadOnly() const { return textReadOnly_; }
    void SetTextReadOnly(bool readOnly);

    // What the view reports: typed text, and every move of the text box's cursor (keyboard,
    // mouse or typing).
    void SetTextFromView(const QString& text) { text_ = Normalised(text); }
    void OnCursorMoved(int position);
    // Where the text box's cursor stands; after a command replaced the text the view puts its
    // cursor here. A newly loaded text starts at the caret memory (clamped to the text).
    [[nodiscard]] int Cursor() const { return cursor_; }

    // Sets the text box's text (a file's contents, a filled template).
    void ReplaceText(const QString& text);
    // Switches to the text page (format "text") or to the HTML page of message().HtmlPage.
    void ShowTextState(bool focusText = true);
    void ShowHtmlState();

    // "Use text file", "Start from scratch", "Use HTML file": false when nothing changed.
    bool UseTextFile();
    bool StartFromScratch();
    bool UseHtmlFile();
    // "Add attachment" (nothing for an HTML message), "Remove attachment".
    bool AddAttachment();
    bool RemoveAttachment();
    // Inserts the tag (trimmed) at the text cursor, which then stands right after the tag; an
    // empty tag changes nothing.
    void InsertTag(const QString& tag);
    // Deletes every copy of the tag (exact, letter case included).
    void RemoveTag(const QString& tag);

    [[nodiscard]] static QString Normalised(const QString& text);

signals:
    // The text box's text was replaced by a command.
    void textReplaced();
    // The page, the offered commands or the attachment marker changed.
    void stateChanged();
    // The text box should take the keyboard focus.
    void textFocusWanted();

private:
    Options options_;
    Ports ports_;
    EditorMessage message_;
    void PlaceCursorFromMemory();

    QString text_;
    int cursor_ = 0;
    Page page_ = Page::Text;
    bool textReadOnly_ = false;
};

} // namespace velmora
