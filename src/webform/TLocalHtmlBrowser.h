#pragma once
// The engine module's local-only view (see LocalHtmlBrowser): a QWebEngineView on a private
// profile with JavaScript switched off and every request that would leave this computer blocked,
// so a page can show nothing but local content. The parent must not be null: the private profile
// is its child, so that it goes after the view and its page.

#include "webform/HtmlEngine.h"

#include <QWebEngineView>

namespace velmora {

class TLocalHtmlBrowser : public QWebEngineView, public LocalHtmlBrowser {
    Q_OBJECT
public:
    explicit TLocalHtmlBrowser(QWidget* parent);

    [[nodiscard]] QWidget* Widget() override { return this; }
    void ShowFile(const QString& path) override;
};

} // namespace velmora
