#pragma once
// The editors' browser view of an HTML page (wbMailerMsg_Msgs): the browser engine's local-only
// view (webform/HtmlEngine.h: JavaScript off, nothing fetched from outside this computer, a
// private profile), made the first time a page is shown, when the engine is loaded.

#include <QWidget>

namespace velmora {

class LocalHtmlBrowser;

class THtmlPageView : public QWidget {
    Q_OBJECT
public:
    explicit THtmlPageView(QWidget* parent = nullptr);

    // Shows the file (a missing file shows an empty page).
    void ShowFile(const QString& path);
    // The browser, or nullptr before the first page.
    [[nodiscard]] LocalHtmlBrowser* Browser() const { return browser_; }

private:
    LocalHtmlBrowser* browser_ = nullptr;
};

} // namespace velmora
