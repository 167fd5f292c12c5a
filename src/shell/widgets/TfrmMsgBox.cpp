/*
 * Builds a fixed 320 x 156 modal box with absolute geometry: a title band, four pictures stacked
 * in one spot, a read-only text field and a bottom bar with two buttons. Prepare sets the caption
 * and text, makes one picture visible, shows No only for a question and resets the answer. The
 * button lambdas pass their answer to Answer, which stores it in the hidden lblResult label and
 * closes the dialog. GetAnswer runs Prepare, then exec, then reads that label back, so the label
 * is the only place the answer is kept.
 */
#include "shell/widgets/TfrmMsgBox.h"

#include "foundation/MessageKinds.h"
#include "shell/widgets/ProgramPictures.h"
#include "shell/widgets/TitleStripMover.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmora {

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 156;
constexpr int kTitleHeight = 24;
constexpr int kBarHeight = 36;
constexpr int kPictureSize = 32;
const QColor kBarColor(0xE4, 0xED, 0xFA);

QLabel* MakePicture(QWidget* parent, const char* name, const QString& accessibleName, const QString& picture)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(accessibleName);
    label->setPixmap(ProgramPictures::Named(picture).pixmap(kPictureSize, kPictureSize));
    // All four pictures share this rectangle; Prepare leaves exactly one of them visible.
    label->setGeometry(10, 50, kPictureSize, kPictureSize);
    return label;
}
} // namespace

TfrmMsgBox::TfrmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    BuildTitle();
    // No window manager title bar and no close button: the blue band is the box's title and
    // moves it; Escape answers "cancel" like "No".
    TitleStripMover::Attach(*this, *panTopTitle_);
    BuildPictures();
    BuildText();
    BuildButtons();
    // Hidden; it holds the answer that Result reads, and Prepare resets it before each showing.
    lblResult_ = new QLabel(QStringLiteral("cancel"), this);
    lblResult_->setObjectName(QStringLiteral("lblResult"));
    lblResult_->hide();
}

void TfrmMsgBox::BuildTitle()
{
    panTopTitle_ = new QLabel(this);
    panTopTitle_->setObjectName(QStringLiteral("panTopTitle"));
    panTopTitle_->setGeometry(0, 0, kWidth, kTitleHeight);
    panTopTitle_->setAutoFillBackground(true);
    QPalette pal = panTopTitle_->palette();
    pal.setColor(QPalette::Window, TitleStripMover::StripColor());
    pal.setColor(QPalette::WindowText, Qt::white);
    panTopTitle_->setPalette(pal);
    QFont bold = panTopTitle_->font();
    bold.setBold(true);
    panTopTitle_->setFont(bold);
    panTopTitle_->setIndent(8);
    panTopTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TfrmMsgBox::BuildPictures()
{
    imgMsgQuestion_ = MakePicture(this, "imgMsgQuestion", tr("Question"), QStringLiteral("msg-question"));
    imgMsgInfo_ = MakePicture(this, "imgMsgInfo", tr("Information"), QStringLiteral("msg-info"));
    imgMsgWarning_ = MakePicture(this, "imgMsgWarning", tr("Warning"), QStringLiteral("msg-warning"));
    imgMsgMistake_ = MakePicture(this, "imgMsgMistake", tr("Error"), QStringLiteral("msg-mistake"));
}

void TfrmMsgBox::BuildText()
{
    txtMessageBox_ = new QPlainTextEdit(this);
    txtMessageBox_->setObjectName(QStringLiteral("txtMessageBox"));
    txtMessageBox_->setReadOnly(true);
    txtMessageBox_->setFrameShape(QFrame::NoFrame);
    txtMessageBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessageBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtMessageBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The field starts 10 px below the title band (y = 24 + 10 = 34) and ends at y = 115, above
    // the bar, which starts at 156 - 36 = 120.
    txtMessageBox_->setGeometry(56, kTitleHeight + 10, 251, 81);
    QFont bold = txtMessageBox_->font();
    bold.setBold(true);
    txtMessageBox_->setFont(bold);
    QPalette pal = txtMessageBox_->palette();
    // Uses the dialog's window colour as the field's base, so the read-only text blends into the
    // box.
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    pal.setColor(QPalette::Text, Qt::black);
    txtMessageBox_->setPalette(pal);
}

void TfrmMsgBox::BuildButtons()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("panBottomBar"));
    // One pixel in from the sides and the bottom: the box's outline stays visible.
    bar->setGeometry(1, kHeight - kBarHeight, kWidth - 2, kBarHeight - 1);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, kBarColor);
    bar->setPalette(pal);

    btControl_Cancel_ = new QPushButton(tr("No"), bar);
    btControl_Cancel_->setObjectName(QStringLiteral("btControl_Cancel"));
    // With autoDefault off, No does not become the default button when it has the focus, so Enter
    // keeps pressing OK.
    btControl_Cancel_->setAutoDefault(false);
    btControl_Cancel_->setGeometry(9, 6, 90, 24);
    btControl_OK_ = new QPushButton(tr("OK"), bar);
    btControl_OK_->setObjectName(QStringLiteral("btControl_OK"));
    btControl_OK_->setDefault(true);
    // In bar coordinates x = 219; the bar starts at x = 1, so OK spans 220 to 310, 10 px from the
    // right edge, as No is 10 px from the left.
    btControl_OK_->setGeometry(kWidth - 101, 6, 90, 24);
    connect(btControl_OK_, &QPushButton::clicked, this, [this] { Answer(MessageKinds::Ok); });
    connect(btControl_Cancel_, &QPushButton::clicked, this, [this] { Answer(MessageKinds::Cancel); });
}

void TfrmMsgBox::Prepare(const QString& kind, const QString& caption, const QString& text)
{
    panTopTitle_->setText(caption);
    setWindowTitle(caption);
    lblResult_->setText(MessageKinds::Cancel);
    txtMessageBox_->setPlainText(text);
    // A screen reader announces the box by its caption and reads the message with it, on the box
    // as it opens and on the text field when the user reaches it.
    setAccessibleName(caption);
    setAccessibleDescription(text);
    txtMessageBox_->setAccessibleName(caption);
    txtMessageBox_->setAccessibleDescription(text);

    // Lowercasing makes "Question" and "QUESTION" the same kind; a kind matching none of the three
    // shows the info picture.
    const QString k = kind.toLower();
    const bool question = k == MessageKinds::Question;
    const bool warning = k == MessageKinds::Warning;
    const bool mistake = k == MessageKinds::Mistake;
    imgMsgQuestion_->setVisible(question);
    imgMsgWarning_->setVisible(warning);
    imgMsgMistake_->setVisible(mistake);
    imgMsgInfo_->setVisible(!question && !warning && !mistake);

    // Only a question offers Yes and No; other kinds show OK alone, so they can answer cancel only
    // through Escape.
    btControl_Cancel_->setVisible(question);
    btControl_OK_->setText(question ? tr("Yes") : tr("OK"));
}

QString TfrmMsgBox::Result() const
{
    return lblResult_->text();
}

QString TfrmMsgBox::GetAnswer(const QString& kind, const QString& caption, const QString& text)
{
    Prepare(kind, caption, text);
    // Over the modal window in use (an editor), not behind it; the owner gets the box back after.
    QWidget* owner = parentWidget();
    QWidget* top = QApplication::activeModalWidget();
    // setParent resets the window flags, so the current flags are passed in to keep the box a
    // separate dialog window rather than a child widget.
    if (top && top != this && top != owner)
        setParent(top, windowFlags());
    exec();
    if (parentWidget() != owner)
        setParent(owner, windowFlags());
    return Result();
}

void TfrmMsgBox::Answer(const QString& result)
{
    lblResult_->setText(result);
    // The answer is stored before the dialog closes, so Result already holds it when exec returns;
    // any value other than Ok rejects.
    if (result == MessageKinds::Ok)
        accept();
    else
        reject();
}

void TfrmMsgBox::showEvent(QShowEvent* event)
{
    // mainWindow_ is a QPointer and becomes null once that window is deleted, so placement then
    // falls back to the window system.
    if (mainWindow_)
        move(mainWindow_->window()->pos() + QPoint(2, 30));
    // OK gets the focus at each showing, so Enter or Space right after opening answers with OK.
    btControl_OK_->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
    emit Opened();
}

} // namespace velmora
