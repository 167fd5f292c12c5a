/*
 * Builds a borderless, always-on-top splash window with the artwork above a centred version strip,
 * and shows it in the middle of the primary screen. It deletes itself when closed, so the pointer
 * must not be used after that.
 */
#include "shell/window/TfrmSplash.h"

#include "shell/window/ShellPictureList.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(ShellPictureList::Artwork(QSize(360, 150)));
    layout->addWidget(picture);
    auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    version->setContentsMargins(0, 6, 0, 6);
    version->setStyleSheet(QStringLiteral("background:#122E6B;color:white;font-weight:bold;"));
    layout->addWidget(version);
}

void TfrmSplash::ShowCentred()
{
    // The window is sized to its layout first, so the width() and height() used for centring are
    // final.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The screen's origin is added so the window is still centred when that screen does not
        // start at 0,0. For example, a 1920x1080 screen at the origin and a 360x180 window give a
        // position of 780,450.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
    raise();
}

} // namespace velmora
