/*
 * Builds a modal about dialog in one vertical layout: a title band that moves the frameless window
 * and carries a close button, the painted artwork, the application icon, the version label and an
 * OK button. OK accepts and the close button rejects; either one ends the dialog. At each showing
 * the dialog centres itself on its parent's frame.
 */
#include "shell/window/TfrmAbout.h"

#include "shell/widgets/ProgramPictures.h"
#include "shell/window/ShellPictureList.h"
#include "shell/widgets/TitleStripMover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TfrmAbout::TfrmAbout(QWidget* mainWindow) : QDialog(mainWindow, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowTitle(QStringLiteral("ABOUT VELMORA"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE4, 0xED, 0xFA));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    // No margin at the top or sides, so the title band spans the full width at the very top; 10 px
    // stay below OK.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    QWidget* title = BuildTitle();
    layout->addWidget(title);
    // Runs in the constructor, before the first showing, once the band exists, because the mover
    // watches both the dialog and the band.
    TitleStripMover::Attach(*this, *title);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    // The card is painted anew at 320 x 130 each time an about dialog is built.
    picture->setPixmap(ShellPictureList::Artwork(QSize(320, 130)));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("font-weight:bold;"));
    // The application icon, as the desktop shows it in its menu, stands above the version.
    const QIcon appIcon = ProgramPictures::Named(QStringLiteral("velmora"));
    // The same icon serves as the window icon and, at 48 x 48, as the picture above the version.
    setWindowIcon(appIcon);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgAppIcon"));
    icon->setPixmap(appIcon.pixmap(QSize(48, 48)));
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QStringLiteral("Velmora"));
    // The order of these calls fixes the order from top to bottom: artwork, 8 px, icon, 4 px,
    // version, 6 px, OK.
    layout->addSpacing(8);
    layout->addWidget(icon);
    layout->addSpacing(4);
    layout->addWidget(version);
    layout->addSpacing(6);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // With this alignment, OK keeps its natural width and stays centred instead of stretching
    // across the dialog.
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

QWidget* TfrmAbout::BuildTitle()
{
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panTopTitle"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#panTopTitle{background:#316AC5;}"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 3, 3, 3);
    auto* title = new QLabel(QStringLiteral("ABOUT VELMORA"), band);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    // The stretch factor of 1 gives the label all the spare width, which pushes the close button
    // to the right end.
    row->addWidget(title, 1);
    auto* close = new QToolButton(band);
    close->setObjectName(QStringLiteral("imgClose"));
    close->setIcon(ProgramPictures::Named(QStringLiteral("close")));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:1px;}"
                                        "QToolButton:hover{background:#EB1D05;}"));
    close->setFocusPolicy(Qt::NoFocus); // OK has the focus; Escape closes as the close picture does
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    // Rejects, the same result Escape gives.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return band;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // The base handler runs first; the position is then worked out from width() and height().
    QDialog::showEvent(event);
    // With a 800 x 600 parent frame at (100, 100) and a 340 x 300 dialog, it moves to (330, 250);
    // without a parent the window system's position stays.
    if (QWidget* main = parentWidget()) {
        const QRect frame = main->frameGeometry();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
    }
}

} // namespace velmora
