#pragma once
// The window furniture shared by the small modal dialogs: the blue title strip with the dialog's
// caption and a close button, and the bottom bar with right-aligned "Cancel" and "OK" buttons.

#include <QMargins>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmora {

struct DialogTitleStrip {
    QWidget* strip = nullptr;
    QLabel* caption = nullptr;
    QToolButton* close = nullptr;
};

struct DialogButtonBar {
    QWidget* bar = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};

// A strip named objectName, parented to dialog, captioned with the dialog's window title.
// The close button ("imgCloseForm") rejects the dialog. The dialog becomes frameless and the
// strip moves it (TitleStripMover).
[[nodiscard]] DialogTitleStrip MakeDialogTitleStrip(QDialog& dialog, const QString& objectName,
                                                    const QMargins& margins);

// A bar parented to dialog holding "btControl_Cancel" (rejects the dialog) and "btControl_OK"
// (the default button; the caller connects it).
[[nodiscard]] DialogButtonBar MakeDialogButtonBar(QDialog& dialog, const QMargins& margins);

} // namespace velmora
