#pragma once
// Sizes and places of the main window, as pure functions.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace velmora {

// One window size item of the View menu.
struct ViewSizeItem {
    QString caption;  // "640 x 480"
    int nominalWidth; // the screen width the item is meant for
    QSize size;       // the window size it sets
};

class WindowSizeRules {
public:
    static constexpr int MinimumWidth = 600;
    static constexpr int MinimumHeight = 465;
    static constexpr int DefaultWidth = 600;
    static constexpr int DefaultHeight = 400;

    // The five items of the View menu, in menu order.
    [[nodiscard]] static const QList<ViewSizeItem>& ViewSizeItems();
    // The size held to the minimum of 600 x 465.
    [[nodiscard]] static QSize Bounded(QSize size);
    // The size a View item gives on a screen of that size: the item's size, or the screen less 20
    // each way when the screen is narrower than the item's nominal width; then bounded.
    [[nodiscard]] static QSize SizeForItem(const ViewSizeItem& item, QSize screen);
    // The rectangle of that size centred on the screen (whole-number halves).
    [[nodiscard]] static QRect Centred(QSize window, QSize screen);
    // A stored width or height: the default when empty; nothing when not a whole number.
    [[nodiscard]] static std::optional<int> ParseStoredLength(const QString& text, int defaultValue);
};

} // namespace velmora
