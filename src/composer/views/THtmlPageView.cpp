/*
 * Holds an empty layout until the first ShowFile makes the browser, so the engine is created only
 * when a page is shown.
 */
#include "composer/views/THtmlPageView.h"

#include "webform/HtmlEngine.h"

#include <QVBoxLayout>

namespace velmora {

THtmlPageView::THtmlPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wbMailerMsg_Msgs"));
    setAccessibleName(QStringLiteral("HTML page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void THtmlPageView::ShowFile(const QString& path)
{
    // Later calls reuse the same browser.
    if (!browser_) {
        browser_ = MakeLocalHtmlBrowser(this);
        layout()->addWidget(browser_->Widget());
    }
    browser_->ShowFile(path);
}

} // namespace velmora
