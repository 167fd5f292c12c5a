/*
 * Shows Qt's save dialog at the folder joined with the preset name. The filter is given as
 * pipe-separated caption and pattern pairs and is turned into Qt's form.
 */
#include "database/views/TSaveFileChooser.h"

#include "foundation/TextUtils.h"

#include <QFileDialog>

namespace velmora {

QString TSaveFileChooser::DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Keeps only the captions, two parts at a time, and drops an odd last part: "Text
    // (*.txt)|*.txt|All (*.*)|*.*" gives "Text (*.txt);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        entries.append(caption.replace(QLatin1String("(*.*)"), QLatin1String("(*)")));
    }
    return entries.join(QLatin1String(";;"));
}

QString TSaveFileChooser::ChooseSaveFile(const QString& folder, const QString& presetName, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent_, QStringLiteral("Save as"), JoinPath(folder, presetName),
                                        DialogFilter(filter));
}

} // namespace velmora
