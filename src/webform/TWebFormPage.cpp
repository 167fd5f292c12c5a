/*
 * Keeps the last path asked for until the page is on screen, then makes the browser once through
 * the factory and opens the path in it; a second path given while the page is hidden replaces the
 * first.
 */
#include "webform/TWebFormPage.h"

#include "webform/HtmlEngine.h"

#include <QVBoxLayout>

namespace velmora {

TWebFormPage::TWebFormPage(QWidget* parent, BrowserFactory factory)
    : QWidget(parent), factory_(std::move(factory))
{
    setObjectName(QStringLiteral("panProWebForm"));
    if (!factory_)
        factory_ = [](QWidget* page) { return MakeWebFormBrowser(page); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TWebFormPage::ShowWebForm(const QString& path)
{
    pending_ = path;
    if (isVisible())
        OpenPending();
}

void TWebFormPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OpenPending();
}

void TWebFormPage::OpenPending()
{
    if (pending_.isEmpty())
        return;
    if (!browser_) {
        browser_ = factory_(this);
        layout()->addWidget(browser_->Widget());
        browser_->Widget()->show(); // made after the page's children were shown
    }
    browser_->OpenFile(pending_);
    // Cleared so that a later show event does not open the same file again.
    pending_.clear();
}

} // namespace velmora
