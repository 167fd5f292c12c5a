/*
 * Builds a task link panel from a list of actions. Action 0 becomes the bold title row, with its
 * clickable icon at the right; each further action becomes an icon-and-link row below it. Settings
 * and AddActions must come before Build, which runs once, called either by the band or on the
 * first Polish or Show event. The height is recalculated from the title height, row spacing and
 * action count on each change, and paintEvent draws the rounded title bar over the link area.
 */
#include "shell/widgets/TLinkPanel.h"

#include "shell/widgets/TImageList.h"
#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkImage.h"

#include <QAction>
#include <QEvent>
#include <QPainter>

namespace velmora {

namespace {
// Gap between a link's icon and its text.
constexpr int kIconTextGap = 6;
// Corners of the title row: an ellipse of 7 x 7 pixels.
constexpr qreal kCornerRadius = 3.5;
} // namespace

TLinkPanel::TLinkPanel(QWidget* owner)
    : QWidget(owner)
{
    setAutoFillBackground(true);
    // Pushes the default color_ into the palette, so the auto-filled background matches from the
    // start.
    SetColor(color_);
    UpdateHeight();
}

void TLinkPanel::AddActions(const QList<QAction*>& actions)
{
    actions_.append(actions);
    UpdateHeight();
}

void TLinkPanel::SetTitleHeight(int pixels)
{
    titleHeight_ = pixels;
    UpdateHeight();
}

void TLinkPanel::SetRowSpacing(int pixels)
{
    rowSpacing_ = pixels;
    UpdateHeight();
}

void TLinkPanel::UpdateHeight()
{
    // The count includes the title action, e.g. title 25, 4 actions and spacing 20 give 25 + 80 -
    // 2 = 103.
    resize(width(), titleHeight_ + static_cast<int>(actions_.size()) * rowSpacing_ - 2);
}

void TLinkPanel::SetColor(const QColor& color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TLinkPanel::Build()
{
    // Only the first call builds. Later calls, including every further Polish or Show, return at
    // once, so actions added afterwards get no rows.
    if (built_)
        return;
    built_ = true;
    // With no actions there is nothing to title. With the title turned off, action 0 is not shown
    // anywhere.
    if (showTitle_ && !actions_.isEmpty())
        BuildTitle();
    // Rows start half a spacing below the title, e.g. title 25 and spacing 20 put the first icon
    // at 35 and the next at 55.
    int top = titleHeight_ + rowSpacing_ / 2;
    for (qsizetype i = 1; i < actions_.size(); ++i) {
        // Index 0 is the title action, so rows start at 1, and that first row is flagged for
        // firstLinkTabStop_.
        BuildLink(actions_.at(i), top, i == 1);
        top += rowSpacing_;
    }
    UpdateHeight();
}

void TLinkPanel::BuildTitle()
{
    QAction* action = actions_.first();
    titleLink_ = new TLink(this);
    titleLink_->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font();
    bold.setBold(true);
    titleLink_->setFont(bold);
    titleLink_->SetColor(titleColor_);
    titleLink_->SetNormalColor(linkColor_);
    titleLink_->SetHotColor(linkHotColor_);
    // The title uses the resting link colour for focus and never underlines, so only the hover
    // colour marks it.
    titleLink_->SetFocusColor(linkColor_);
    titleLink_->SetTextColor(linkColor_);
    titleLink_->SetUnderlineOnHover(false);
    titleLink_->SetFocusOnClick(focusOnClick_);
    titleLink_->setCursor(Qt::PointingHandCursor);
    titleLink_->SetLinkAction(action);
    const int labelHeight = QFontMetrics(bold).height();
    // Vertically centred in the title row; a title row of 25 and a 15 pixel font give a top of 5.
    titleLink_->setGeometry(titleIndent_, (titleHeight_ - labelHeight) / 2, titleLink_->sizeHint().width(),
                            labelHeight);

    titleImage_ = new TLinkImage(this);
    titleImage_->setObjectName(QStringLiteral("imgTitle"));
    titleImage_->SetImages(images_);
    titleImage_->SetColor(titleColor_);
    // The title icon is always clickable, even in an info-only panel.
    titleImage_->SetClickable(true);
    titleImage_->SetLinkAction(action);
    PlaceTitleImage();
}

void TLinkPanel::PlaceTitleImage()
{
    if (!titleImage_)
        return;
    const int top = (titleHeight_ - titleImage_->height()) / 2;
    // Kept at the right edge with the same gap as above it, e.g. title 25 and a 16 pixel icon give
    // a gap of 4 and x = width - 20.
    titleImage_->move(width() - titleImage_->width() - top, top);
}

void TLinkPanel::BuildLink(QAction* action, int top, bool first)
{
    auto* image = new TLinkImage(this);
    image->SetImages(images_);
    image->SetColor(linkAreaColor_);
    // Info-only panels show icons that do not react to clicks and never grey out.
    image->SetClickable(!infoOnly_);
    image->SetLinkAction(action);
    image->move(iconIndent_, top);

    auto* link = new TLink(this);
    link->SetColor(linkAreaColor_);
    const int linkHeight = QFontMetrics(font()).height();
    if (infoOnly_) {
        // Info links keep their enabled state and their default colours, and get no hand cursor.
        link->SetKeepEnabled(true);
        link->SetFocusOnClick(false);
    } else {
        link->SetTabStop(first ? firstLinkTabStop_ : true);
        // Click focus is granted only when the panel's first link is a tab stop, and that holds
        // for the later rows too.
        link->SetFocusOnClick(focusOnClick_ && firstLinkTabStop_);
        link->SetNormalColor(linkColor_);
        link->SetHotColor(linkHotColor_);
        link->SetFocusColor(linkFocusColor_);
        link->SetUnderlineOnHover(underlineOnHover_);
        link->SetTextColor(linkColor_);
        link->setCursor(Qt::PointingHandCursor);
    }
    link->SetLinkAction(action);
    const int left = image->x() + image->width() + kIconTextGap;
    // The text is centred on the icon and moved down one pixel, e.g. a 16 pixel icon at 35 with a
    // 15 pixel line gives 0 + 35 + 1 = 36.
    const int linkTop = (image->height() - linkHeight) / 2 + image->y() + 1;
    link->setGeometry(left, linkTop, link->sizeHint().width(), linkHeight);
    // Object names derive from the action's name, so the rows can be found by name. Unnamed
    // actions leave both widgets unnamed.
    if (action && !action->objectName().isEmpty()) {
        image->setObjectName(action->objectName() + QStringLiteral("_image"));
        link->setObjectName(action->objectName() + QStringLiteral("_link"));
    }
    linkImages_.append(image);
    links_.append(link);
}

QList<QWidget*> TLinkPanel::TabStops() const
{
    QList<QWidget*> stops;
    // StrongFocus includes the TabFocus bit, so both tab-reachable policies count. The title comes
    // first, then the rows in order.
    if (titleLink_ && (titleLink_->focusPolicy() & Qt::TabFocus))
        stops.append(titleLink_);
    for (TLink* link : links_) {
        if (link->focusPolicy() & Qt::TabFocus)
            stops.append(link);
    }
    return stops;
}

bool TLinkPanel::event(QEvent* event)
{
    // Ensures the panel is built before it is first shown, even when no band has built it.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
        Build();
    return QWidget::event(event);
}

void TLinkPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(borderColor_);
    painter.setBrush(titleColor_);
    // Half-pixel offsets keep the antialiased one-pixel border sharp. The title shape extends 4
    // pixels down, so its lower rounded corners are covered by the link area drawn next, leaving
    // only the top corners rounded.
    const QRectF title(0.5, 0.5, width() - 1.0, titleHeight_ + 4 - 1.0);
    painter.drawRoundedRect(title, kCornerRadius, kCornerRadius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(linkAreaColor_);
    painter.drawRect(QRect(0, titleHeight_, width() - 1, height() - titleHeight_ - 1));
}

void TLinkPanel::resizeEvent(QResizeEvent* event)
{
    // Keeps the title icon against the right edge whenever the band or the owner changes the
    // width.
    PlaceTitleImage();
    QWidget::resizeEvent(event);
}

} // namespace velmora
