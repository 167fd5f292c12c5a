#pragma once
// The web form page's browser (wbProWebForm): a QWebEngineView showing the generated form.

#include "webform/WebFormBrowser.h"

#include <QWebEngineView>

namespace velmora {

class TWebEngineBrowser : public QWebEngineView, public WebFormBrowser {
    Q_OBJECT
public:
    explicit TWebEngineBrowser(QWidget* parent);

    [[nodiscard]] QWidget* Widget() override { return this; }
    void OpenFile(const QString& path) override;
};

} // namespace velmora
