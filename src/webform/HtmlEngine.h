#pragma once
// The browser engine behind the program's HTML views. QtWebEngine is big: loading it brings in
// Chromium, and creating it sets up an OpenGL stack (on a computer without a graphics card, a
// software renderer with its own compiler). The program links none of it. The views ask for the
// engine here when they first show a page, and it is loaded then, once, from the module installed
// beside the program (lib/velmora/libvelmora_webengine.so, made from this folder).
//
// When the module cannot be loaded, the views get a stand-in that says why, and the rest of the
// program works on.

#include "webform/WebFormBrowser.h"

#include <QString>
#include <QtPlugin>

class QWidget;

namespace velmora {

// A view of local HTML files only: JavaScript off, every request that would leave this computer
// blocked, on a private profile that keeps nothing on disk.
class LocalHtmlBrowser {
public:
    virtual ~LocalHtmlBrowser() = default;
    // The view's widget, owned by the parent it was made for.
    [[nodiscard]] virtual QWidget* Widget() = 0;
    // Shows the file (a missing file shows an empty page).
    virtual void ShowFile(const QString& path) = 0;
};

// What the engine module makes.
class HtmlEngine {
public:
    virtual ~HtmlEngine() = default;
    // The web form page's browser (wbProWebForm), a child of page.
    [[nodiscard]] virtual WebFormBrowser* CreateWebFormBrowser(QWidget* page) = 0;
    // A local-only view (see LocalHtmlBrowser), a child of parent.
    [[nodiscard]] virtual LocalHtmlBrowser* CreateLocalHtmlBrowser(QWidget* parent) = 0;
};

namespace HtmlEngineModule {

// Where the module is looked for: lib/velmora beside the program's bin folder.
[[nodiscard]] QString Path();
// The engine, loaded on the first call (after the shared OpenGL context the engine renders with
// has been made); nullptr when it cannot be loaded, with the reason in *error.
[[nodiscard]] HtmlEngine* Load(QString* error = nullptr);
// True once the module has been loaded in this process.
[[nodiscard]] bool IsLoaded();

} // namespace HtmlEngineModule

// The views through the engine, or, when it cannot be loaded, a stand-in that shows the reason.
[[nodiscard]] WebFormBrowser* MakeWebFormBrowser(QWidget* page);
[[nodiscard]] LocalHtmlBrowser* MakeLocalHtmlBrowser(QWidget* parent);

} // namespace velmora

#define VELMORA_HTML_ENGINE_IID "org.velmora.HtmlEngine/1"
Q_DECLARE_INTERFACE(velmora::HtmlEngine, VELMORA_HTML_ENGINE_IID)
