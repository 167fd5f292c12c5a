#pragma once
// The main window's picture list: theme icons with Qt's standard icons as fallback, at the
// positions of ShellPicture. Unused positions hold empty pictures.

#include "shell/TImageList.h"

class QStyle;

namespace velmora {

class ShellPictureList {
public:
    // A full list of ShellPicture::PictureCount 16 x 16 pictures.
    [[nodiscard]] static TImageList Build(const QStyle* style);
    // The splash and about picture: the program's name on a coloured card.
    [[nodiscard]] static QPixmap Artwork(QSize size);
};

} // namespace velmora
