#pragma once
// An ordered stack of link panels shown and hidden together. A panel may belong to several bands;
// the band does not own its panels (they belong to their owner control).

#include <QList>
#include <QPointer>

namespace velmora {

class TLinkPanel;

class TLinkBand {
public:
    TLinkBand() = default;
    TLinkBand(const TLinkBand&) = delete;
    TLinkBand& operator=(const TLinkBand&) = delete;

    [[nodiscard]] bool Shown() const { return shown_; }
    // Vertical gap before and between panels.
    void SetSpacing(int pixels) { spacing_ = pixels; }
    [[nodiscard]] int Spacing() const { return spacing_; }
    // Left and right gap.
    void SetMargin(int pixels) { margin_ = pixels; }
    [[nodiscard]] int Margin() const { return margin_; }

    // Appends panel: it takes the band's visibility, is placed below the others at the band's
    // margin and as wide as its owner allows, takes its owner's colour, and is built.
    void AddPanel(TLinkPanel* panel);
    // Shows or hides every panel; showing arranges them first. Nothing when already so.
    void SetShown(bool shown);
    // Stacks the panels from the top in order and sets their tab order to that order.
    void Arrange();
    // Spacing plus, for every panel, its height plus Spacing.
    [[nodiscard]] int NextTop() const;

    [[nodiscard]] int Count() const { return static_cast<int>(panels_.size()); }
    [[nodiscard]] TLinkPanel* Item(int index) const;
    [[nodiscard]] bool Contains(const TLinkPanel* panel) const;

private:
    QList<QPointer<TLinkPanel>> panels_;
    bool shown_ = false;
    int spacing_ = 0;
    int margin_ = 0;
};

} // namespace velmora
