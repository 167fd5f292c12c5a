#pragma once
// The main window's picture list: the program's own pictures at the positions of ShellPicture.
// Unused positions hold empty pictures.

#include "shell/widgets/TImageList.h"

namespace velmora {

class ShellPictureList {
public:
    // A full list of ShellPicture::PictureCount 16 x 16 pictures.
    [[nodiscard]] static TImageList Build();
    // The splash and about picture: the program's name on a coloured card.
    [[nodiscard]] static QPixmap Artwork(QSize size);
};

} // namespace velmora
