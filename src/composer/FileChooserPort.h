#pragma once
// The open-file dialog as the editors see it: it starts in the program folder with an empty file
// name and gives the chosen path as the user picked it (letter case kept), or nothing.

#include <QString>

#include <optional>

namespace velmora {

class FileChooserPort {
public:
    virtual ~FileChooserPort() = default;
    // filter: "Text documents (*.txt)|*.txt|All files (*.*)|*.*" style pairs; the first is selected.
    [[nodiscard]] virtual std::optional<QString> ChooseFile(const QString& filter) = 0;
};

// The filters of the editors' file choosers.
namespace FileFilters {
inline const QString Text = QStringLiteral("Text documents (*.txt)|*.txt|All files (*.*)|*.*");
inline const QString Html = QStringLiteral("HTML files (*.htm, *.html)|*.htm; *.html");
inline const QString Any = QStringLiteral("All files (*.*)|*.*");
} // namespace FileFilters

// The chosen path when the chooser gave one and the file exists; otherwise nothing.
[[nodiscard]] std::optional<QString> ChooseExistingFile(FileChooserPort& chooser, const QString& filter);

} // namespace velmora
