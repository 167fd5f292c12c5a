#pragma once
// The about window: borderless, centred on the main window, with the title "ABOUT VELMORA", the
// program's picture, its version, an "OK" button and a close picture; both close it.

#include <QDialog>

namespace velmora {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildTitle();
};

} // namespace velmora
