/*
 * Shows one record in a modal window: a read-only QTextEdit that takes no rich text, and an OK
 * button that accepts. Fill clears the box and writes each piece as a bold label followed by " :
 * value" and a line break. Field pieces get their own label and value colours, and every other
 * style is grey in both parts. After the last piece the view returns to the top. ShowRecordContent
 * fills the box, places the window 5 pixels right of and below the main window's frame when there
 * is one, and runs it modally.
 */
#include "database/views/TformDBcontent.h"

#include "shell/widgets/DialogFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora {

namespace {

// FieldLabel and FieldValue colour pieces styled as fields; Other colours both parts of every
// other piece.
const QColor FieldLabel(62, 62, 62);
const QColor FieldValue(0, 32, 117);
const QColor Other(128, 128, 128);

// Inserts text at the end as plain text (no markup is read from stored values).
void Append(QTextCursor& cursor, const QString& text, bool bold, const QColor& colour)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    // Moving to the end before each insert keeps the pieces in order, wherever the cursor was
    // left.
    cursor.movePosition(QTextCursor::End);
    // insertText takes the string as plain text, so a stored value holding tags is shown as
    // written.
    cursor.insertText(text, format);
}

} // namespace

TformDBcontent::TformDBcontent(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("TformDBcontent"));
    setWindowTitle(QStringLiteral("RECORD CONTENT"));
    setModal(true);
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    text_ = new QTextEdit;
    text_->setObjectName(QStringLiteral("rtfDBcont_Text"));
    text_->setAccessibleName(QStringLiteral("Record content"));
    text_->setReadOnly(true);
    // Rich text cannot be pasted or dropped in; together with read-only, the box shows only what
    // Fill writes.
    text_->setAcceptRichText(false);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(text_);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 0);
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setObjectName(QStringLiteral("btControl_OK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    // Starting size only; the layout may still resize the window.
    resize(460, 420);
}

void TformDBcontent::Fill(const QList<RecordContentPiece>& pieces)
{
    // Clearing first keeps a second showing from adding to the previous record. An empty list
    // leaves the box empty.
    text_->clear();
    QTextCursor cursor(text_->document());
    for (const RecordContentPiece& piece : pieces) {
        const bool field = piece.style == RecordPieceStyle::Field;
        Append(cursor, piece.label, true, field ? FieldLabel : Other);
        // Example: a field piece with label "City" and value "Oslo" adds "City : Oslo" and a line
        // break, with "City" bold.
        Append(cursor, QStringLiteral(" : ") + piece.value + QStringLiteral("\n"), false, field ? FieldValue : Other);
    }
    // The view scrolls back to the first piece, not the last one written.
    text_->moveCursor(QTextCursor::Start);
}

void TformDBcontent::ShowRecordContent(const QList<RecordContentPiece>& pieces)
{
    Fill(pieces);
    // Without a main window the dialog is placed wherever Qt puts it.
    if (mainWindow_)
        move(mainWindow_->frameGeometry().topLeft() + QPoint(5, 5));
    exec();
}

} // namespace velmora
