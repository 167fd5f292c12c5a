#pragma once
// Every command of the main window with its caption and picture, in one table. Commands run by
// the shell itself carry a handler of ShellController; the others are filled in by the parts of
// the program they belong to.

#include <QList>
#include <QString>

namespace velmora {

struct CatalogEntry {
    QString name;
    QString caption;
    int imageIndex;
};

class CommandCatalog {
public:
    // Every command, in the order of the side panel's tables, then the menu-only ones.
    [[nodiscard]] static const QList<CatalogEntry>& Entries();
    // The five links that the profile list manager disables.
    [[nodiscard]] static const QStringList& MainLinks();
};

} // namespace velmora
