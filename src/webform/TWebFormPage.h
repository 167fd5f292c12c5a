#pragma once
// The content of the web form page (pgWorkArea07): the browser that shows the generated form.
// The browser is heavy, so it is made only when the page is first on screen with a file to show;
// the browser engine itself is loaded then (HtmlEngine.h).

#include "webform/WebFormPageView.h"

#include <QWidget>

#include <functional>

namespace velmora {

class WebFormBrowser;

class TWebFormPage : public QWidget, public WebFormPageView {
    Q_OBJECT
public:
    // Makes the page's browser as a child of the page; called at most once.
    using BrowserFactory = std::function<WebFormBrowser*(QWidget* page)>;

    // factory: empty for the browser engine's view (MakeWebFormBrowser).
    explicit TWebFormPage(QWidget* parent = nullptr, BrowserFactory factory = {});

    // Opens the file now when the page is on screen, otherwise as soon as it is shown.
    void ShowWebForm(const QString& path) override;

    // The browser, or nullptr while none has been needed.
    [[nodiscard]] WebFormBrowser* Browser() const { return browser_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenPending();

    BrowserFactory factory_;
    WebFormBrowser* browser_ = nullptr;
    QString pending_;
};

} // namespace velmora
