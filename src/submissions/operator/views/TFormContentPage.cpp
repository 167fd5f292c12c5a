/*
 * Builds the form view once: a read-only text box above a strip with a hidden reply marker, a
 * read-only e-mail field and a correction button. The button's click is re-emitted as
 * correctEmailClicked. ShowFormContent rebuilds the whole box from its pieces on each call, while
 * the other setters touch only the strip. The marker therefore keeps whatever visibility was last
 * set until the caller changes it.
 */
#include "submissions/operator/views/TFormContentPage.h"

#include "submissions/operator/FormContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QColor ToColour(const TextColour& colour)
{
    // Only the three channels are copied, so the colour is always opaque.
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace

TFormContentPage::TFormContentPage(const QIcon& replyMarker, const QIcon& correct, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pgSubmAnketa"));
    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("rtfSubmAnketa_Text"));
    text_->setAccessibleName(QStringLiteral("Form content"));
    text_->setReadOnly(true);
    text_->setAcceptRichText(false);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    // Every inserted piece sets its own foreground, so this palette colour shows only where no
    // piece has set one.
    palette.setColor(QPalette::Text, ToColour(FormContentColour::Label));
    text_->setPalette(palette);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    // The style hint lets Qt fall back to a sans-serif face when the named font is not installed.
    font.setStyleHint(QFont::SansSerif);
    text_->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The box takes all spare height; the strip below keeps its natural size.
    layout->addWidget(text_, 1);
    layout->addWidget(BuildEmailStrip(replyMarker, correct));
}

QWidget* TFormContentPage::BuildEmailStrip(const QIcon& replyMarker, const QIcon& correct)
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("panSubmAnketa_Email"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    marker_ = new QLabel(strip);
    marker_->setObjectName(QStringLiteral("imageSubmReview_Email"));
    marker_->setPixmap(replyMarker.pixmap(16, 16));
    marker_->setToolTip(QStringLiteral("A reply has been prepared"));
    marker_->setAccessibleName(QStringLiteral("A reply has been prepared"));
    // Stays hidden until SetReplyMarkerVisible(true).
    marker_->hide();
    auto* label = new QLabel(QStringLiteral("E-mail :"), strip);
    email_ = new QLineEdit(strip);
    email_->setObjectName(QStringLiteral("txtSubmAnketa_Email"));
    email_->setAccessibleName(QStringLiteral("E-mail"));
    email_->setReadOnly(true);
    label->setBuddy(email_);
    correct_ = new QToolButton(strip);
    correct_->setObjectName(QStringLiteral("imageSubmAnketa_EmailUpdate"));
    correct_->setIcon(correct);
    correct_->setToolTip(QStringLiteral("Correct e-mail"));
    correct_->setAccessibleName(QStringLiteral("Correct e-mail"));
    correct_->setAutoRaise(true);
    connect(correct_, &QToolButton::clicked, this, &TFormContentPage::correctEmailClicked);
    row->addWidget(marker_);
    row->addWidget(label);
    row->addWidget(email_, 1);
    row->addWidget(correct_);
    return strip;
}

void TFormContentPage::ShowFormContent(const QList<FormContentPiece>& pieces)
{
    // Clearing first keeps the previous form's text from being left above the new one.
    text_->clear();
    QTextCursor cursor(text_->document());
    for (const FormContentPiece& piece : pieces) {
        cursor.movePosition(QTextCursor::End);
        // A fresh format for each piece, so bold or colour never carries over to the next piece.
        QTextCharFormat format;
        format.setFontWeight(piece.bold ? QFont::Bold : QFont::Normal);
        format.setForeground(ToColour(piece.colour));
        // Plain text only: a value such as "<b>x</b>" is shown as typed, never as markup.
        QString text = piece.text;
        // CRLF is replaced before a lone CR, so "a\r\nb\rc" becomes "a\nb\nc" rather than gaining
        // an empty line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        cursor.insertText(text, format);
    }
    // After filling, the view returns to the top of the form.
    text_->moveCursor(QTextCursor::Start);
}

void TFormContentPage::SetFormEmail(const QString& email)
{
    email_->setText(email);
    // Moving the cursor back to 0 shows the start of a long address instead of its end.
    email_->setCursorPosition(0);
}

QString TFormContentPage::FormEmail() const
{
    return email_->text();
}

void TFormContentPage::SetReplyMarkerVisible(bool visible)
{
    marker_->setVisible(visible);
}

} // namespace velmora
