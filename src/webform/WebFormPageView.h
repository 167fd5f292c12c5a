#pragma once
// The web form page of the main window (pgWorkArea07) as the command sees it.

#include <QString>

namespace velmora {

class WebFormPageView {
public:
    virtual ~WebFormPageView() = default;
    // Lets the page's browser open this HTML file (again, when it was open already).
    virtual void ShowWebForm(const QString& path) = 0;
};

} // namespace velmora
