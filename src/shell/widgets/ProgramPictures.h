#pragma once
// The program's own pictures, drawn from the SVG files compiled into the program
// (resources/pictures), so that nothing depends on the icon theme a desktop happens to have.

#include <QIcon>
#include <QString>

namespace velmora::ProgramPictures {

// The picture of that file name (without ".svg"), drawn crisp at each size it is shown at (for
// high-density screens at the screen's pixels), the first time it is shown at that size. A name
// without a file gives a null icon.
[[nodiscard]] QIcon Named(const QString& name);

// The file name (without ".svg") of a main picture list position, empty for an unused one.
[[nodiscard]] QString NameForIndex(int index);

// The picture at a main picture list position (ShellPicture), null for an unused one.
[[nodiscard]] QIcon ForIndex(int index);

} // namespace velmora::ProgramPictures
