#pragma once
// The file-save dialog of database mode's exports. It asks before an existing file is replaced.

#include "database/DatabasePorts.h"

class QWidget;

namespace velmora {

class TSaveFileChooser : public SaveFilePort {
public:
    explicit TSaveFileChooser(QWidget* parent) : parent_(parent) {}

    [[nodiscard]] QString ChooseSaveFile(const QString& folder, const QString& presetName, const QString& filter) override;

    // "Text file (*.txt)|*.txt|All files (*.*)|*.*" as the dialog's list: "Text file (*.txt);;All files (*)".
    [[nodiscard]] static QString DialogFilter(const QString& filter);

private:
    QWidget* parent_;
};

} // namespace velmora
