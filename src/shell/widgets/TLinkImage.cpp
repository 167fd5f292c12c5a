/*
 * Implements the action icon. It mirrors the action's hint and caption through the changed signal
 * and paints the action's image index from the image list. On a completed left click it triggers
 * the action, when the icon is clickable and the action enabled. The image list is held as a raw
 * pointer, while the action is a QPointer that becomes null once destroyed.
 */
#include "shell/widgets/TLinkImage.h"

#include "shell/widgets/LinkAccessible.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/TLink.h"

#include <QAction>
#include <QPainter>

namespace velmora {

TLinkImage::TLinkImage(QWidget* parent)
    : QWidget(parent)
{
    LinkAccessible::Install();
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // A 16 x 16 size until an image list supplies the real one.
    resize(16, 16);
}

void TLinkImage::SetImages(const TImageList* images)
{
    images_ = images;
    // A null list keeps the current size, and paintEvent then draws nothing.
    if (images_)
        resize(images_->Size());
    update();
}

void TLinkImage::SetLinkAction(QAction* action)
{
    // The old action's connection is dropped before the new action is bound.
    if (actionChanged_)
        disconnect(actionChanged_);
    action_ = action;
    if (action_)
        actionChanged_ = connect(action_.data(), &QAction::changed, this, &TLinkImage::FollowAction);
    FollowAction();
}

void TLinkImage::SetClickable(bool clickable)
{
    clickable_ = clickable;
    if (clickable_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void TLinkImage::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

bool TLinkImage::DrawsEnabled() const
{
    // An icon that is not clickable always looks enabled; a clickable one greys out along with its
    // action.
    return !clickable_ || (action_ && action_->isEnabled());
}

bool TLinkImage::DrawsPicture() const
{
    return images_ && images_->HasIndex(TImageList::ActionImageIndex(action_));
}

bool TLinkImage::Click()
{
    if (!clickable_ || !action_ || !action_->isEnabled())
        return false;
    action_->trigger();
    return true;
}

void TLinkImage::FollowAction()
{
    const QString text = action_ ? action_->text() : QString();
    setToolTip(action_ ? action_->toolTip() : QString());
    // Mnemonic marks are stripped, so assistive tools get the same caption the link beside it
    // shows.
    setAccessibleName(TLink::CaptionText(text));
    // The repaint also picks up changes to the enabled state and the image index, since both are
    // read at paint time.
    update();
}

void TLinkImage::paintEvent(QPaintEvent*)
{
    if (!images_ || !action_)
        return;
    QPainter painter(this);
    // An out-of-range index draws nothing, leaving only the background.
    images_->Draw(painter, QPoint(0, 0), TImageList::ActionImageIndex(action_), DrawsEnabled());
}

void TLinkImage::mousePressEvent(QMouseEvent* event)
{
    mouseClick_.Press(event);
}

void TLinkImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseClick_.Release(event, rect()))
        Click();
}

} // namespace velmora
