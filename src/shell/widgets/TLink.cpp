/*
 * Implements the link widget. SetLinkAction connects to the action's changed signal, and
 * FollowAction copies the action's caption, hint and enabled state onto the widget. Hover, focus
 * and enabled changes set textColor_ and underlined_, which paintEvent then draws. A mouse release
 * inside the widget, Enter and the release of Space all end in Click, which may take focus first
 * and triggers the action only while it is enabled.
 */
#include "shell/widgets/TLink.h"

#include "shell/widgets/LinkAccessible.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace velmora {

namespace {
// Room for the focus frame around the text.
constexpr int kTextMargin = 2;

bool NoShiftCtrlAlt(const QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt disqualify the key. Other modifier bits are ignored, so keypad
    // Enter, which carries the keypad modifier, still counts.
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}
} // namespace

TLink::TLink(QWidget* parent)
    : QWidget(parent)
{
    LinkAccessible::Install();
    setAutoFillBackground(true);
    const QColor fontColor = palette().color(QPalette::WindowText);
    // All four colours start from the palette's text colour until the owner sets them.
    normalColor_ = hotColor_ = focusColor_ = textColor_ = fontColor;
    UpdateFocusPolicy();
}

QString TLink::CaptionText(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    // A single '&' is dropped and a doubled one is kept once, e.g. "&Save && Close" becomes "Save
    // & Close". A trailing '&' is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out.append(QLatin1Char('&')), ++i;
            continue;
        }
        out.append(caption.at(i));
    }
    return out;
}

void TLink::SetLinkAction(QAction* action)
{
    // The old connection is cut first, so changes to a previously bound action no longer rewrite
    // this link.
    if (actionChanged_)
        disconnect(actionChanged_);
    action_ = action;
    if (action_)
        actionChanged_ = connect(action_.data(), &QAction::changed, this, &TLink::FollowAction);
    // Called directly so the new action's state is taken at once. A null action clears text and
    // hint.
    FollowAction();
}

void TLink::FollowAction()
{
    // action_ is a QPointer, so once the action is destroyed it reads null and the link shows no
    // text.
    text_ = action_ ? CaptionText(action_->text()) : QString();
    const QString hint = action_ ? action_->toolTip() : QString();
    setToolTip(hint);
    setAccessibleName(text_);
    setAccessibleDescription(hint);
    // The width follows the new text; the height is left to the owner.
    resize(sizeHint().width(), height());
    // The enabled state is copied only when it differs and the link is not told to keep it. If the
    // action is re-enabled while the mouse is already over the link, the hover look is restored
    // here, because enterEvent skipped it while the action was disabled.
    if (action_ && !keepEnabled_ && isEnabled() != action_->isEnabled()) {
        setEnabled(action_->isEnabled());
        if (!isEnabled()) {
            underlined_ = false;
            textColor_ = normalColor_;
        } else if (mouseInside_) {
            textColor_ = hotColor_;
            underlined_ = underlineOnHover_;
        }
    }
    update();
}

void TLink::SetNormalColor(const QColor& color) { normalColor_ = color; update(); }
void TLink::SetHotColor(const QColor& color) { hotColor_ = color; update(); }
void TLink::SetFocusColor(const QColor& color) { focusColor_ = color; update(); }
void TLink::SetTextColor(const QColor& color) { textColor_ = color; update(); }

void TLink::SetFocusOnClick(bool on)
{
    focusOnClick_ = on;
    UpdateFocusPolicy();
}

void TLink::SetTabStop(bool on)
{
    tabStop_ = on;
    UpdateFocusPolicy();
}

void TLink::UpdateFocusPolicy()
{
    // Tab stop and focus-on-click map onto the four focus policies: both gives StrongFocus, tab
    // stop only gives TabFocus, click only gives ClickFocus, and neither gives NoFocus.
    if (tabStop_)
        setFocusPolicy(focusOnClick_ ? Qt::StrongFocus : Qt::TabFocus);
    else
        setFocusPolicy(focusOnClick_ ? Qt::ClickFocus : Qt::NoFocus);
}

void TLink::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

bool TLink::ActionEnabled() const
{
    return action_ && action_->isEnabled();
}

bool TLink::Click()
{
    // Focus is taken even when the action then turns out to be disabled.
    if (focusOnClick_ && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!ActionEnabled())
        return false;
    action_->trigger();
    return true;
}

QSize TLink::sizeHint() const
{
    const QFontMetrics fm(font());
    // The text advance plus both margins, e.g. 60 pixels of text gives 64. The height is one line
    // of the font.
    return {fm.horizontalAdvance(text_) + 2 * kTextMargin, fm.height()};
}

void TLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont f = font();
    f.setUnderline(underlined_);
    painter.setFont(f);
    // A disabled link ignores textColor_ and uses the palette's disabled text colour.
    painter.setPen(isEnabled() ? textColor_ : palette().color(QPalette::Disabled, QPalette::WindowText));
    const QRect textRect = rect().adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    if (hasFocus()) {
        // The focus colour may equal the resting colour, so the focus is also framed.
        painter.setPen(QPen(painter.pen().color(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TLink::enterEvent(QEnterEvent* event)
{
    mouseInside_ = true;
    // A disabled action keeps the resting look, but mouseInside_ is still tracked for
    // FollowAction.
    if (ActionEnabled()) {
        textColor_ = hotColor_;
        underlined_ = underlineOnHover_;
        update();
    }
    QWidget::enterEvent(event);
}

void TLink::leaveEvent(QEvent* event)
{
    mouseInside_ = false;
    if (ActionEnabled()) {
        // On leaving, a focused link falls back to its focus colour rather than the resting one.
        textColor_ = hasFocus() ? focusColor_ : normalColor_;
        underlined_ = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void TLink::focusInEvent(QFocusEvent* event)
{
    // While the link is hovered the hot colour wins; leaveEvent picks the focus colour later.
    if (!mouseInside_)
        textColor_ = focusColor_;
    update();
    QWidget::focusInEvent(event);
}

void TLink::focusOutEvent(QFocusEvent* event)
{
    if (!mouseInside_)
        textColor_ = normalColor_;
    update();
    QWidget::focusOutEvent(event);
}

void TLink::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter acts on press, and only while the link holds focus. Auto-repeats are accepted but
    // ignored, so holding Enter runs the action once.
    if (enter && NoShiftCtrlAlt(event) && hasFocus() && focusPolicy() != Qt::NoFocus) {
        event->accept();
        if (!event->isAutoRepeat())
            Click();
        return;
    }
    // A Space press is accepted but does nothing, so the action runs once, on release, and the
    // press does not reach the parent.
    if (event->key() == Qt::Key_Space && NoShiftCtrlAlt(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLink::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && NoShiftCtrlAlt(event) && !event->isAutoRepeat()) {
        event->accept();
        Click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TLink::mousePressEvent(QMouseEvent* event)
{
    mouseClick_.Press(event);
}

void TLink::mouseReleaseEvent(QMouseEvent* event)
{
    // Runs only when a left press on this link is released inside its rectangle.
    if (mouseClick_.Release(event, rect()))
        Click();
}

} // namespace velmora
