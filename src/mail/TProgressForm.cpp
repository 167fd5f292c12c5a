/*
 * A non-modal, always-on-top progress window with a header, a percentage label, a bar and a Cancel
 * button, which records a cancel in cancelRequested_. ShowProgress clears that flag and shows the
 * window, and CloseProgress hides it without setting the flag. Any other hide, such as from the
 * close box, sets the flag. The Cancel button and Escape (through reject) set it while the window
 * stays shown.
 */
#include "mail/TProgressForm.h"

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
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TProgressForm"));
    setModal(false);
    buildControls();
}

void TProgressForm::buildControls()
{
    header_ = new QLabel(QStringLiteral("PROCESS IN PROGRESS"), this);
    header_->setObjectName(QStringLiteral("panProgrForm_Header"));
    header_->setAlignment(Qt::AlignCenter);
    header_->setAutoFillBackground(true);
    header_->setBackgroundRole(QPalette::Highlight);
    header_->setForegroundRole(QPalette::HighlightedText);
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
    cancel_->setDefault(true);
    cancel_->setAutoDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &TProgressForm::btnProgrForm_CancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header_);
    layout->addWidget(label_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void TProgressForm::SetProgress(int position, const QString& text, const QString& title)
{
    setWindowTitle(title);
    setAccessibleName(title);
    progress_->setValue(position);
    // The label shows the bar's value rather than position: QProgressBar ignores a value outside
    // 0..100, so SetProgress(150, ...) keeps the previous percentage in the text.
    label_->setText(text + QStringLiteral(" : ") + QString::number(progress_->value()) + QLatin1Char('%'));
    label_->setAccessibleName(label_->text());
    progress_->setAccessibleName(text);
}

void TProgressForm::ShowProgress()
{
    // A cancel from an earlier run must not carry into this one.
    cancelRequested_ = false;
    centreOnOwner();
    show();
    raise();
    cancel_->setFocus();
}

void TProgressForm::CloseProgress()
{
    // The flag tells hideEvent that this hide is the normal end, not a cancel; it is reset at once
    // so a later hide by the user counts again.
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

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // QDialog would turn the close box into reject(); here it hides the window (and so cancels).
    QWidget::closeEvent(event);
}

void TProgressForm::reject()
{
    btnProgrForm_CancelClick();
}

void TProgressForm::btnProgrForm_CancelClick()
{
    // Only records the request; the window stays open until it is hidden.
    cancelRequested_ = true;
}

void TProgressForm::centreOnOwner()
{
    // Sizes the window first so rect() is its final size, then puts its centre on the centre of
    // the owner's top-level frame, or of the primary screen's free area when it has no owner.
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
