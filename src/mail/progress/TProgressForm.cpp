/*
 * Builds the mail run's progress window around one cancel flag. The Cancel button, Escape, the
 * main window's cancel request and any hide not made by CloseProgress all set that flag.
 * ShowProgress takes the flag from the run state, then centres and shows the window, and the run
 * polls CancelRequested.
 */
#include "mail/progress/TProgressForm.h"

#include "mail/transport/MailRunState.h"
#include "shell/widgets/TitleStripMover.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TProgressForm::TProgressForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TProgressForm"));
    // Modeless, so the owner window stays usable while a run shows its progress.
    setModal(false);
    buildControls();
    // The "PROCESS IN PROGRESS" band is the window's only title: frameless, and the band moves it.
    TitleStripMover::Attach(*this, *header_);
    // Closing the main window during a run cancels it the way this window's Cancel does.
    connect(&MailRunState::Instance(), &MailRunState::cancelRequested, this, &TProgressForm::btnProgrForm_CancelClick);
}

void TProgressForm::buildControls()
{
    header_ = new QLabel(QStringLiteral("PROCESS IN PROGRESS"), this);
    header_->setObjectName(QStringLiteral("panProgrForm_Header"));
    header_->setAlignment(Qt::AlignCenter);
    // Without autoFillBackground the label would not paint the strip colour set as its Window
    // role.
    header_->setAutoFillBackground(true);
    QPalette colours = header_->palette();
    colours.setColor(QPalette::Window, TitleStripMover::StripColor());
    colours.setColor(QPalette::WindowText, Qt::white);
    header_->setPalette(colours);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    header_->setMinimumHeight(24);
    header_->setAccessibleName(header_->text());

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbProgrForm_Progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblProgrForm_Progress"));

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnProgrForm_Cancel"));
    cancel_->setAccessibleName(cancel_->text());
    // Enter presses Cancel as well, since it is the default button.
    cancel_->setDefault(true);
    cancel_->setAutoDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &TProgressForm::btnProgrForm_CancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(9, 6, 9, 9);
    body->addWidget(label_);
    body->addWidget(progress_);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addLayout(body);
    setMinimumWidth(360);
}

void TProgressForm::SetProgress(int position, const QString& text, const QString& title)
{
    setWindowTitle(title);
    setAccessibleName(title);
    progress_->setValue(position);
    // The label reads the bar back: QProgressBar ignores a value outside 0..100, so the text
    // always shows what the bar shows, e.g. 150 leaves both at the previous value.
    label_->setText(text + QStringLiteral(" : ") + QString::number(progress_->value()) + QLatin1Char('%'));
    label_->setAccessibleName(label_->text());
    progress_->setAccessibleName(text);
}

void TProgressForm::ShowProgress()
{
    // A cancel asked for before the window came up still counts for the run in progress.
    const MailRunState& run = MailRunState::Instance();
    // Clears any cancel left from an earlier run, unless the active run has already asked to stop.
    cancelRequested_ = run.IsActive() && run.CancelAsked();
    centreOnOwner();
    show();
    raise();
    cancel_->setFocus();
}

void TProgressForm::CloseProgress()
{
    // Set only around this hide, so hideEvent can tell the run's own close from a user's.
    closingAtEnd_ = true;
    hide();
    closingAtEnd_ = false;
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    if (!closingAtEnd_)
        cancelRequested_ = true;
    QDialog::hideEvent(event);
}

// Skipping QDialog::closeEvent keeps the close box from calling reject; the accepted close hides
// the window, and hideEvent then sets the cancel flag.
void TProgressForm::closeEvent(QCloseEvent* event)
{
    // QDialog would turn the close box into reject(); here it hides the window (and so cancels).
    QWidget::closeEvent(event);
}

void TProgressForm::reject()
{
    // Escape would otherwise hide the dialog; here it only flags the cancel and the window stays
    // up.
    btnProgrForm_CancelClick();
}

void TProgressForm::btnProgrForm_CancelClick()
{
    cancelRequested_ = true;
}

void TProgressForm::centreOnOwner()
{
    // Sizes the window first so rect() has its final size before centring; with neither owner nor
    // screen the area stays invalid and the window is not moved.
    adjustSize();
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

} // namespace velmora
