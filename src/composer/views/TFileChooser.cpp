/*
 * Translates pipe-separated filter strings into Qt name filters and runs a modal open dialog over
 * the top modal window.
 */
#include "composer/views/TFileChooser.h"

#include "foundation/ProfileStore.h"
#include "composer/views/ActiveWindowParent.h"

#include <QFileDialog>

namespace velmora {

QStringList TFileChooser::QtFilters(const QString& filter)
{
    const QStringList pieces = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Pieces are read as description/pattern pairs, and a trailing description with no patterns is
    // dropped. Example: "Text (*.txt)|*.txt;*.log" gives "Text (*.txt *.log)", because the
    // description is cut at " (" and the semicolons become spaces.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QString patterns = pieces.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(pieces.at(i).section(QLatin1String(" ("), 0, 0),
                                                      patterns.simplified()));
    }
    return filters;
}

std::optional<QString> TFileChooser::ChooseFile(const QString& filter)
{
    QFileDialog dialog(ActiveWindowParent::Over(owner_), QStringLiteral("Open"), ProgramFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFilters(filter));
    // Clears any preset name so the name field starts empty.
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace velmora
