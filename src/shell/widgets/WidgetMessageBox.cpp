#include "shell/widgets/WidgetMessageBox.h"

#include "shell/widgets/TfrmMsgBox.h"

namespace velmora {

WidgetMessageBox::WidgetMessageBox(QWidget* mainWindow)
    : box_(new TfrmMsgBox(mainWindow))
{
    box_->SetMainWindow(mainWindow);
}

WidgetMessageBox::~WidgetMessageBox()
{
    // The main window may have freed the box already (it is the box's parent).
    delete box_.data();
}

QString WidgetMessageBox::GetAnswer(const QString& kind, const QString& caption, const QString& text)
{
    if (!box_)
        return QStringLiteral("cancel");
    return box_->GetAnswer(kind, caption, text);
}

} // namespace velmora
