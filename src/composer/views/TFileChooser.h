#pragma once
// The editors' open-file dialog: a QFileDialog that starts in the program folder with an empty
// file name and gives the path as chosen.

#include "composer/FileChooserPort.h"

class QWidget;

namespace velmora {

class TFileChooser : public FileChooserPort {
public:
    explicit TFileChooser(QWidget* owner) : owner_(owner) {}
    [[nodiscard]] std::optional<QString> ChooseFile(const QString& filter) override;
    // "Name (*.a)|*.a|Other|*.*" as Qt's "Name (*.a);;Other (*.*)" list.
    [[nodiscard]] static QStringList QtFilters(const QString& filter);

private:
    QWidget* owner_;
};

} // namespace velmora
