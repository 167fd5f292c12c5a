#pragma once
// The splash window shown while the program starts: borderless, on top, centred on the screen,
// with the program's picture and its version.

#include <QWidget>

namespace velmora {

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    // How long the splash stays in view before the main window's start-up goes on.
    static constexpr int ShowMilliseconds = 1500;

    explicit TfrmSplash(QWidget* parent = nullptr);
    // Shows the splash centred on the primary screen.
    void ShowCentred();
};

} // namespace velmora
