#pragma once
// A box of task links built from an ordered list of actions: the first action is the title (drawn
// in a rounded title row when ShowTitle is on), each further action becomes an icon and a link.
//
// The owner sets the members below and calls AddActions; the children are built once, by Build(),
// which runs by itself when the panel is first polished or shown and when a TLinkBand takes the
// panel (after it has set the panel's width). Actions added after that are not shown. The height
// always follows TitleHeight + (number of actions) x RowSpacing - 2.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;

namespace velmora {

class TImageList;
class TLink;
class TLinkImage;

class TLinkPanel : public QWidget {
    Q_OBJECT
public:
    // The panel belongs to owner (its parent); its colour starts as RGB AAB7E1.
    explicit TLinkPanel(QWidget* owner = nullptr);

    // Appends actions (not owned); the first of the whole list is the title.
    void AddActions(const QList<QAction*>& actions);
    [[nodiscard]] const QList<QAction*>& Actions() const { return actions_; }

    // Image list of the icons (not owned; it must outlive the panel).
    void SetImages(const TImageList* images) { images_ = images; }
    [[nodiscard]] const TImageList* Images() const { return images_; }

    void SetShowTitle(bool on) { showTitle_ = on; }
    [[nodiscard]] bool ShowTitle() const { return showTitle_; }
    void SetTitleHeight(int pixels);
    [[nodiscard]] int TitleHeight() const { return titleHeight_; }
    void SetRowSpacing(int pixels);
    [[nodiscard]] int RowSpacing() const { return rowSpacing_; }
    void SetTitleIndent(int pixels) { titleIndent_ = pixels; }
    [[nodiscard]] int TitleIndent() const { return titleIndent_; }
    void SetIconIndent(int pixels) { iconIndent_ = pixels; }
    [[nodiscard]] int IconIndent() const { return iconIndent_; }

    void SetTitleColor(const QColor& c) { titleColor_ = c; update(); }
    [[nodiscard]] QColor TitleColor() const { return titleColor_; }
    void SetLinkAreaColor(const QColor& c) { linkAreaColor_ = c; update(); }
    [[nodiscard]] QColor LinkAreaColor() const { return linkAreaColor_; }
    void SetBorderColor(const QColor& c) { borderColor_ = c; update(); }
    [[nodiscard]] QColor BorderColor() const { return borderColor_; }
    void SetLinkColor(const QColor& c) { linkColor_ = c; }
    [[nodiscard]] QColor LinkColor() const { return linkColor_; }
    void SetLinkHotColor(const QColor& c) { linkHotColor_ = c; }
    [[nodiscard]] QColor LinkHotColor() const { return linkHotColor_; }
    void SetLinkFocusColor(const QColor& c) { linkFocusColor_ = c; }
    [[nodiscard]] QColor LinkFocusColor() const { return linkFocusColor_; }

    void SetUnderlineOnHover(bool on) { underlineOnHover_ = on; }
    [[nodiscard]] bool UnderlineOnHover() const { return underlineOnHover_; }
    void SetFocusOnClick(bool on) { focusOnClick_ = on; }
    [[nodiscard]] bool FocusOnClick() const { return focusOnClick_; }
    void SetFirstLinkTabStop(bool on) { firstLinkTabStop_ = on; }
    [[nodiscard]] bool FirstLinkTabStop() const { return firstLinkTabStop_; }
    // Information panel: icons not clickable and always drawn enabled, plain links that keep
    // their enabled state.
    void SetInfoOnly(bool on) { infoOnly_ = on; }
    [[nodiscard]] bool InfoOnly() const { return infoOnly_; }

    // The panel's own background (seen outside the rounded corners).
    void SetColor(const QColor& color);
    [[nodiscard]] QColor Color() const { return color_; }

    // Builds the title row and the links from the members above; does nothing the second time.
    void Build();
    [[nodiscard]] bool Built() const { return built_; }

    // The children, once built: the title row (null without one) and one icon and one link per
    // action after the first, in order.
    [[nodiscard]] TLink* TitleLink() const { return titleLink_; }
    [[nodiscard]] TLinkImage* TitleImage() const { return titleImage_; }
    [[nodiscard]] int LinkCount() const { return static_cast<int>(links_.size()); }
    [[nodiscard]] TLink* Link(int index) const { return links_.value(index); }
    [[nodiscard]] TLinkImage* LinkImage(int index) const { return linkImages_.value(index); }

    // The children that take the keyboard focus with Tab, in their order.
    [[nodiscard]] QList<QWidget*> TabStops() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTitle();
    void BuildLink(QAction* action, int top, bool first);
    void PlaceTitleImage();
    void UpdateHeight();

    QList<QAction*> actions_;
    const TImageList* images_ = nullptr;
    bool showTitle_ = true;
    int titleHeight_ = 22;
    int rowSpacing_ = 20;
    int titleIndent_ = 12;
    int iconIndent_ = 4;
    QColor titleColor_{0xEE, 0xFF, 0xFF};
    QColor linkAreaColor_{0xE4, 0xED, 0xFA};
    QColor borderColor_{Qt::white};
    QColor linkColor_{0x31, 0x6A, 0xC5};
    QColor linkHotColor_{0xEB, 0x1D, 0x05};
    QColor linkFocusColor_{0x31, 0x6A, 0xC5};
    QColor color_{0xAA, 0xB7, 0xE1};
    bool underlineOnHover_ = true;
    bool focusOnClick_ = true;
    bool firstLinkTabStop_ = true;
    bool infoOnly_ = false;
    bool built_ = false;

    TLink* titleLink_ = nullptr;
    TLinkImage* titleImage_ = nullptr;
    QList<TLink*> links_;
    QList<TLinkImage*> linkImages_;
};

} // namespace velmora
