#pragma once
// The editors' browser view of an HTML page (wbMailerMsg_Msgs): a QWebEngineView created the
// first time a page is shown, on a private profile with JavaScript switched off and every request
// that would leave this computer blocked, so a page can show nothing but local content.

#include <QWidget>

class QWebEngineView;

namespace velmora {

class THtmlPageView : public QWidget {
    Q_OBJECT
public:
    explicit THtmlPageView(QWidget* parent = nullptr);

    // Shows the file (a missing file shows an empty page).
    void ShowFile(const QString& path);
    // The browser, or nullptr before the first page.
    [[nodiscard]] QWebEngineView* Browser() const { return browser_; }

private:
    void CreateBrowser();

    QWebEngineView* browser_ = nullptr;
};

} // namespace velmora
