#pragma once
// MessageBoxPort answered by the one TfrmMsgBox of the run, placed against the main window.

#include "foundation/MessageBoxPort.h"
#include "shell/widgets/TfrmMsgBox.h"

#include <QPointer>

namespace velmora {

class WidgetMessageBox : public MessageBoxPort {
public:
    // mainWindow (may be null) parents the box and is the window it is placed against.
    explicit WidgetMessageBox(QWidget* mainWindow);
    ~WidgetMessageBox() override;
    WidgetMessageBox(const WidgetMessageBox&) = delete;
    WidgetMessageBox& operator=(const WidgetMessageBox&) = delete;

    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text) override;

    // The box itself (for tests and for placing it against another window).
    [[nodiscard]] TfrmMsgBox* Box() const { return box_; }

private:
    QPointer<TfrmMsgBox> box_;
};

} // namespace velmora
