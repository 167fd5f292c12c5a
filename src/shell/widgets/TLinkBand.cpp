/*
 * Stacks link panels one below another and drives their shared visibility and tab order. AddPanel
 * positions each new panel from NextTop before appending it. SetShown re-stacks through Arrange
 * when showing. Destroyed panels are skipped, since the list holds QPointers that become null.
 */
#include "shell/widgets/TLinkBand.h"

#include "shell/widgets/TLinkPanel.h"

namespace velmora {

namespace {
QColor OwnerColor(const QWidget* owner)
{
    // The colour of the owner's own background role, so the panels blend into it.
    return owner->palette().color(owner->backgroundRole());
}
} // namespace

void TLinkBand::AddPanel(TLinkPanel* panel)
{
    if (!panel)
        return;
    panel->setVisible(shown_);
    // NextTop is read before appending, so the panel lands below all existing ones. For example,
    // spacing 4 and panels 50 and 30 high give 4 + 54 + 34 = 92.
    panel->move(margin_, NextTop());
    if (QWidget* owner = panel->parentWidget()) {
        panel->resize(owner->width() - 2 * margin_, panel->height());
        panel->SetColor(OwnerColor(owner));
    }
    // Build runs after the width is set, so the title icon it places sits against the final right
    // edge.
    panel->Build();
    panels_.append(panel);
}

void TLinkBand::SetShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    if (shown)
        Arrange();
    for (const auto& panel : panels_) {
        if (panel)
            panel->setVisible(shown);
    }
}

void TLinkBand::Arrange()
{
    int y = spacing_;
    QList<QWidget*> tabStops;
    for (const auto& panel : panels_) {
        if (!panel)
            continue;
        // Only the vertical position changes; x keeps the margin that AddPanel gave.
        panel->move(panel->x(), y);
        tabStops.append(panel->TabStops());
        y += panel->height() + spacing_;
    }
    // Tab order follows the order of the band: chain every link of every panel in turn.
    for (qsizetype i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops.at(i - 1), tabStops.at(i));
}

int TLinkBand::NextTop() const
{
    int top = spacing_;
    for (const auto& panel : panels_) {
        if (panel)
            top += panel->height() + spacing_;
    }
    return top;
}

TLinkPanel* TLinkBand::Item(int index) const
{
    // An out-of-range index gives null, and so does a panel that has been destroyed.
    return (index >= 0 && index < Count()) ? panels_.at(index).data() : nullptr;
}

bool TLinkBand::Contains(const TLinkPanel* panel) const
{
    for (const auto& p : panels_) {
        if (p == panel)
            return true;
    }
    return false;
}

} // namespace velmora
