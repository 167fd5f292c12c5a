/*
 * Builds the shell's 16 x 16 image list in ShellPicture index order from ProgramPictures, and
 * paints the splash and about card by hand: a diagonal gradient, an envelope outline and the
 * program name beside it. Every measure on the card scales with the requested size.
 */
#include "shell/window/ShellPictureList.h"

#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace velmora {

TImageList ShellPictureList::Build()
{
    TImageList list(QSize(16, 16));
    // Entry i holds ProgramPictures::ForIndex(i), so list positions and ShellPicture values
    // coincide.
    for (int i = 0; i < ShellPicture::PictureCount; ++i)
        list.Add(ProgramPictures::ForIndex(i));
    return list;
}

QPixmap ShellPictureList::Artwork(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x31, 0x6A, 0xC5));
    gradient.setColorAt(1, QColor(0x12, 0x2E, 0x6B));
    painter.fillRect(pixmap.rect(), gradient);
    // An envelope, for a program whose forms arrive as mail.
    const QRectF envelope(size.width() * 0.08, size.height() * 0.25, size.height() * 0.62, size.height() * 0.44);
    painter.setPen(QPen(QColor(0xFF, 0xFB, 0xF0), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(envelope, 4, 4);
    // The two lines from the top corners to the centre draw the flap.
    painter.drawLine(envelope.topLeft(), envelope.center());
    painter.drawLine(envelope.topRight(), envelope.center());
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size.height() / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // For 320 x 130 the text starts at 106.2 + 16 = 122.2 and the font is 130 / 5 = 26 px high.
    const QRectF textArea(envelope.right() + size.width() * 0.05, 0, size.width() - envelope.right(), size.height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VELMORA"));
    return pixmap;
}

} // namespace velmora
