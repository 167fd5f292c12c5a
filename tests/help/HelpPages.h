#pragma once
// Reads the shipped help pages of the source tree: their anchors and their links.

#include <QSet>
#include <QString>
#include <QStringList>
#include <ostream>

namespace velmora::test {

// Folder of the help pages in the source tree, and of the files shipped beside them.
QString SourceHelpFolder();
QString SourceSuppliedFolder();

// Text of a file (empty when it cannot be read).
QString ReadText(const QString& path);
// Values of the id="..." attributes, and of the name="..." attributes of <a> elements.
QStringList IdAttributes(const QString& html);
QStringList AnchorNames(const QString& html);
// Every href="..." target of a page.
QStringList LinkTargets(const QString& html);

} // namespace velmora::test

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
