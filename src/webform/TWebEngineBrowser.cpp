#include "webform/TWebEngineBrowser.h"

#include <QUrl>
#include <QWebEngineHistory>

namespace velmora {

TWebEngineBrowser::TWebEngineBrowser(QWidget* parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("wbProWebForm"));
    setAccessibleName(QStringLiteral("Web form"));
    setFocusPolicy(Qt::StrongFocus);
}

void TWebEngineBrowser::OpenFile(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (this->url() == url) {
        // The file was written again: read it afresh rather than from the cache.
        triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
        return;
    }
    load(url);
}

} // namespace velmora
