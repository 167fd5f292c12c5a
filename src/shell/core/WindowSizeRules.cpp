/*
 * Computes the main window's size from a View menu item and the screen size, raised to a minimum,
 * centres a window on the screen, and reads a stored length. Every function is a static
 * computation whose only shared state is the item table.
 */
#include "shell/core/WindowSizeRules.h"

#include <algorithm>

namespace velmora {

const QList<ViewSizeItem>& WindowSizeRules::ViewSizeItems()
{
    static const QList<ViewSizeItem> items{
        {QStringLiteral("640 x 480"), 640, QSize(600, 400)},
        {QStringLiteral("800 x 600"), 800, QSize(750, 560)},
        {QStringLiteral("1024 x 768"), 1024, QSize(980, 700)},
        {QStringLiteral("1280 x 1024"), 1280, QSize(1220, 980)},
        {QStringLiteral("1600 x 1200"), 1600, QSize(1540, 1140)},
    };
    return items;
}

QSize WindowSizeRules::Bounded(QSize size)
{
    return {std::max(size.width(), MinimumWidth), std::max(size.height(), MinimumHeight)};
}

QSize WindowSizeRules::SizeForItem(const ViewSizeItem& item, QSize screen)
{
    // Example: the 1024 item on a 1000 x 700 screen gives 980 x 680; on a 500 x 400 screen, 480 x
    // 380 is raised to 600 x 465. A screen exactly as wide as the nominal width keeps the item's
    // size.
    if (screen.width() < item.nominalWidth)
        return Bounded(QSize(screen.width() - 20, screen.height() - 20));
    return Bounded(item.size);
}

// A window larger than the screen gets a negative origin: 600 wide on a 500 screen gives x = -50.
QRect WindowSizeRules::Centred(QSize window, QSize screen)
{
    // C++ integer division truncates toward zero, like the whole-number division asked for.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2, window.width(),
            window.height()};
}

std::optional<int> WindowSizeRules::ParseStoredLength(const QString& text, int defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    // " 800 " gives 800, while "800px" or blanks alone give nothing, since trimmed blanks no
    // longer count as empty.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace velmora
