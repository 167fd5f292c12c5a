/*
 * Holds the message being edited, its text with LF line ends, the cursor and which page (text or
 * HTML) is shown, and tells views through the textReplaced, stateChanged and textFocusWanted
 * signals. Load and ReplaceText normalise the text and place the cursor from the shared caret
 * memory when recordsCaret is set. StoredText turns the text back into trimmed CR LF text. Each
 * source command (text file, scratch, HTML file) clears the attachment and sets the format. Tag
 * insertion works at the cursor and feeds the caret memory again.
 */
#include "composer/MessageEditorModel.h"

#include "foundation/MessageBoxPort.h"
#include "foundation/StoreFile.h"
#include "foundation/TextUtils.h"
#include "composer/CaretMemory.h"
#include "composer/FileChooserPort.h"
#include "composer/ComposerTexts.h"

namespace velmora {

namespace T = ComposerTexts;

MessageEditorModel::MessageEditorModel(Options options, Ports ports, QObject* parent)
    : QObject(parent), options_(std::move(options)), ports_(ports)
{
}

QString MessageEditorModel::Normalised(const QString& text)
{
    // CR LF pairs go first, so "a\r\nb" gives one break rather than two; any lone CR then becomes
    // an LF as well.
    QString lf = text;
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lf;
}

QString MessageEditorModel::StoredText() const
{
    // Leading and trailing blanks are dropped before each LF becomes CR LF.
    QString crlf = text_.trimmed();
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return crlf;
}

void MessageEditorModel::Load(const EditorMessage& message, const QString& text)
{
    message_ = message;
    text_ = Normalised(text);
    // The cursor is placed against the new text, so a remembered position beyond its end is
    // clamped.
    PlaceCursorFromMemory();
    page_ = message_.IsHtml() ? Page::Html : Page::Text;
    emit textReplaced();
    emit stateChanged();
}

void MessageEditorModel::OnCursorMoved(int position)
{
    // Not clamped here: the text box may report the cursor before its new text.
    cursor_ = position < 0 ? 0 : position;
    if (options_.recordsCaret)
        ports_.caret.Remember(cursor_);
}

void MessageEditorModel::PlaceCursorFromMemory()
{
    cursor_ = options_.recordsCaret ? ports_.caret.InsertionPoint(text_) : 0;
}

void MessageEditorModel::SetTextReadOnly(bool readOnly)
{
    if (readOnly == textReadOnly_)
        return;
    textReadOnly_ = readOnly;
    emit stateChanged();
}

void MessageEditorModel::ReplaceText(const QString& text)
{
    text_ = Normalised(text);
    PlaceCursorFromMemory();
    emit textReplaced();
}

void MessageEditorModel::ShowTextState(bool focusText)
{
    message_.Format = QStringLiteral("text");
    page_ = Page::Text;
    emit stateChanged();
    if (focusText)
        emit textFocusWanted();
}

void MessageEditorModel::ShowHtmlState()
{
    message_.Format = QStringLiteral("html");
    page_ = Page::Html;
    emit stateChanged();
}

bool MessageEditorModel::UseTextFile()
{
    const auto path = ChooseExistingFile(ports_.files, FileFilters::Text);
    if (!path)
        return false;
    ReplaceText(ReadWholeFile(*path));
    message_.HtmlPage.clear();
    message_.Attachment.clear();
    ShowTextState(options_.sourceCommandsFocusText);
    return true;
}

bool MessageEditorModel::StartFromScratch()
{
    // Cancel keeps everything; any other answer clears the text, the HTML page and the attachment.
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, T::ScratchQuestion) == T::Cancel)
        return false;
    ReplaceText({});
    message_.HtmlPage.clear();
    message_.Attachment.clear();
    ShowTextState(options_.sourceCommandsFocusText);
    return true;
}

bool MessageEditorModel::UseHtmlFile()
{
    const auto path = ChooseExistingFile(ports_.files, FileFilters::Html);
    if (!path)
        return false;
    message_.HtmlPage = *path;
    message_.Attachment.clear();
    ShowHtmlState();
    return true;
}

bool MessageEditorModel::AddAttachment()
{
    // An HTML message takes no attachment, so the chooser is not opened.
    if (message_.IsHtml())
        return false;
    const auto path = ChooseExistingFile(ports_.files, FileFilters::Any);
    if (!path)
        return false;
    message_.Attachment = *path;
    emit stateChanged();
    return true;
}

bool MessageEditorModel::RemoveAttachment()
{
    if (message_.Attachment.isEmpty())
        return false;
    if (ports_.messages.GetAnswer(T::Question, T::Confirm, options_.removeAttachmentQuestion) == T::Cancel)
        return false;
    message_.Attachment.clear();
    emit stateChanged();
    return true;
}

void MessageEditorModel::InsertTag(const QString& tag)
{
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return;
    // A local CaretMemory reuses the clamping, so a cursor past the end or between CR and LF still
    // gives a valid point.
    CaretMemory at;
    at.Remember(cursor_);
    const int point = at.InsertionPoint(text_);
    text_.insert(point, trimmed);
    // The cursor ends just after the tag: inserting "<x>" at 3 moves it to 6.
    OnCursorMoved(point + static_cast<int>(trimmed.size()));
    emit textReplaced();
}

void MessageEditorModel::RemoveTag(const QString& tag)
{
    if (tag.isEmpty())
        return;
    // Every occurrence is removed, and the unchanged cursor is reported again so that the caret
    // memory records it.
    text_ = ReplaceAll(text_, tag, {});
    OnCursorMoved(cursor_);
    emit textReplaced();
}

} // namespace velmora
