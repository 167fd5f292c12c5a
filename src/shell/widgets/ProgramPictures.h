#pragma once
// The program's own pictures, drawn from the SVG files compiled into the program
// (resources/pictures), so that nothing depends on the icon theme a desktop happens to have.

#include <QIcon>
#include <QString>

namespace velmora::ProgramPictures {

// The picture of that file name (without ".svg"), rendered crisp at 16, 24, 32 and 48 pixels
// (and twice that for high-density screens). A name without a file gives a null icon.
[[nodiscard]] QIcon Named(const QString& name);

// The file name (without ".svg") of a main picture list position, empty for an unused one.
[[nodiscard]] QString NameForIndex(int index);

// The picture at a main picture list position (ShellPicture), null for an unused one.
[[nodiscard]] QIcon ForIndex(int index);

} // namespace velmora::ProgramPictures
