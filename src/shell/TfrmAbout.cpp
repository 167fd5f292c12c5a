/*
 * A frameless modal about box. Because the window has no system frame, BuildTitle draws its own
 * title band with a close button, and showEvent centres the box over the main window each time it
 * opens. The picture comes from ShellPictureList::Artwork; OK accepts and the close button
 * rejects.
 */
#include "shell/TfrmAbout.h"

#include "shell/ShellPictureList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TfrmAbout::TfrmAbout(QWidget* mainWindow) : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowTitle(QStringLiteral("ABOUT VELMORA"));
    // The #frmAbout selector styles the dialog alone, so the background and border do not spread
    // to its child widgets.
    setStyleSheet(QStringLiteral("#frmAbout{background:#E4EDFA;border:1px solid #316AC5;}"));
    auto* layout = new QVBoxLayout(this);
    // One-pixel margins keep the style sheet's border visible around the children; the 10 at the
    // bottom leaves room under OK.
    layout->setContentsMargins(1, 1, 1, 10);
    layout->setSpacing(0);
    layout->addWidget(BuildTitle());
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    picture->setPixmap(ShellPictureList::Artwork(QSize(320, 130)));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("font-weight:bold;"));
    layout->addSpacing(8);
    layout->addWidget(version);
    layout->addSpacing(6);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    // Default, so Enter accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QWidget* TfrmAbout::BuildTitle()
{
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panTopTitle"));
    // A plain QWidget paints a style sheet background only with this attribute.
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#panTopTitle{background:#316AC5;}"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 3, 3, 3);
    auto* title = new QLabel(QStringLiteral("ABOUT VELMORA"), band);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    // Stretch 1 lets the title take the free width and pushes the close button to the right end.
    row->addWidget(title, 1);
    auto* close = new QToolButton(band);
    close->setObjectName(QStringLiteral("imgClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton{color:white;font-weight:bold;border:none;padding:0 4px;}"
                                        "QToolButton:hover,QToolButton:focus{background:#EB1D05;}"));
    // The button shows only a glyph, so screen readers and the tooltip need a name.
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return band;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The move comes after the base call; a dialog without a parent stays where the window system
    // put it. With a main frame at (100, 50), 800 x 600, and a dialog 322 x 250, it lands at (339,
    // 225).
    QDialog::showEvent(event);
    if (QWidget* main = parentWidget()) {
        const QRect frame = main->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
}

} // namespace velmora
