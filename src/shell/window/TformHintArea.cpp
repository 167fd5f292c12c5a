/*
 * A tooltip-style top-level window that does not take the focus, holding one read-only rich text
 * field inside a 6 px margin. SetHintText and HintText both go through that field, HTML in and
 * plain text out. PlaceNear only moves the window, and ShowHint and CloseHint only show and hide
 * it, so callers place it before showing it.
 */
#include "shell/window/TformHintArea.h"

#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora {

TformHintArea::TformHintArea(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("formHintArea"));
    // Together with WindowDoesNotAcceptFocus, showing the hint leaves the keyboard focus with the
    // editor.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#formHintArea{background:#316AC5;border:1px solid #122E6B;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    txtHint_ = new QTextEdit(this);
    txtHint_->setObjectName(QStringLiteral("txtHint"));
    txtHint_->setReadOnly(true);
    txtHint_->setFrameShape(QFrame::NoFrame);
    txtHint_->setAccessibleName(QStringLiteral("Hint"));
    txtHint_->setStyleSheet(QStringLiteral("background:#316AC5;color:white;font-weight:bold;"));
    layout->addWidget(txtHint_);
    resize(300, 180);
}

void TformHintArea::SetHintText(const QString& richText)
{
    txtHint_->setHtml(richText);
}

QString TformHintArea::HintText() const
{
    return txtHint_->toPlainText();
}

void TformHintArea::PlaceNear(const QWidget* anchor)
{
    if (!anchor)
        return;
    const QRect target(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    // Without a screen the area is 32768 px square from the origin, so in practice only the left
    // and top limits apply.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    int x = target.right() + 8;
    // Example: an anchor spanning 1500 to 1700 on a 1920 px screen with a 300 px hint gives 1708 +
    // 300 past the edge, so x = 1500 - 8 - 300 = 1192.
    if (x + width() > area.right())
        x = target.left() - 8 - width();
    // Centred on the anchor vertically; max keeps the upper bound no lower than the lower bound
    // when the hint is taller than the area, as std::clamp requires.
    const int y = std::clamp(target.top() + target.height() / 2 - height() / 2, area.top(),
                             std::max(area.top(), area.bottom() - height()));
    // Keeps a hint flipped to the left from starting off the screen.
    move(std::max(x, area.left()), y);
}

void TformHintArea::ShowHint()
{
    show();
    raise();
}

void TformHintArea::CloseHint()
{
    hide();
}

} // namespace velmora
