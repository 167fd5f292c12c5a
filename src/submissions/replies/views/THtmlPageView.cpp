#include "submissions/replies/views/THtmlPageView.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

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

THtmlPageView::THtmlPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wbMailerMsg_Msgs"));
    setAccessibleName(QStringLiteral("HTML page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void THtmlPageView::CreateBrowser()
{
    // The view (with its page) is made first so that it goes before the profile it uses.
    browser_ = new QWebEngineView(this);
    auto* profile = new QWebEngineProfile(this); // private: nothing kept on disk
    profile->setUrlRequestInterceptor(new LocalOnlyInterceptor(profile));
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    browser_->setPage(new QWebEnginePage(profile, browser_));
    browser_->setAccessibleName(QStringLiteral("HTML page"));
    layout()->addWidget(browser_);
}

void THtmlPageView::ShowFile(const QString& path)
{
    if (!browser_)
        CreateBrowser();
    browser_->setUrl(QUrl::fromLocalFile(path));
}

} // namespace velmora
