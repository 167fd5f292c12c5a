#pragma once
// The browser of the web form page: a widget that opens a local HTML file.

#include <QString>

class QWidget;

namespace velmora {

class WebFormBrowser {
public:
    virtual ~WebFormBrowser() = default;
    // The browser's widget, owned by the page it was made for.
    [[nodiscard]] virtual QWidget* Widget() = 0;
    // Opens the file anew (also when it is open already and has been rewritten).
    virtual void OpenFile(const QString& path) = 0;
};

} // namespace velmora
