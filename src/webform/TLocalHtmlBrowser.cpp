#include "webform/TLocalHtmlBrowser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace velmora {

namespace {

// Lets through only what a page on this computer is made of.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data"))
            info.block(true);
    }
};

} // namespace

TLocalHtmlBrowser::TLocalHtmlBrowser(QWidget* parent) : QWebEngineView(parent)
{
    setAccessibleName(QStringLiteral("HTML page"));
    // The profile is a child of the parent, made after this view: it goes after the view and its
    // page, as the engine requires.
    auto* profile = new QWebEngineProfile(parent); // private: nothing kept on disk
    profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile));
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(new QWebEnginePage(profile, this));
}

void TLocalHtmlBrowser::ShowFile(const QString& path)
{
    setUrl(QUrl::fromLocalFile(path));
}

} // namespace velmora
