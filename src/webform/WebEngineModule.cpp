// The browser engine module (libvelmora_webengine.so): the only part of the program that links
// QtWebEngine. HtmlEngineModule::Load loads it when the first HTML view is needed.
#include "webform/HtmlEngine.h"
#include "webform/TLocalHtmlBrowser.h"
#include "webform/TWebEngineBrowser.h"

#include <QObject>

namespace velmora {

class WebEngineModule : public QObject, public HtmlEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMORA_HTML_ENGINE_IID)
    Q_INTERFACES(velmora::HtmlEngine)
public:
    WebFormBrowser* CreateWebFormBrowser(QWidget* page) override { return new TWebEngineBrowser(page); }
    LocalHtmlBrowser* CreateLocalHtmlBrowser(QWidget* parent) override { return new TLocalHtmlBrowser(parent); }
};

} // namespace velmora

#include "WebEngineModule.moc"
