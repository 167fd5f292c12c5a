#pragma once
// The window furniture shared by the small modal dialogs: the blue title strip with the dialog's
// caption and a close button, and the bottom bar with right-aligned "Cancel" and "OK" buttons.

#include <QMargins>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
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

// The outer layout of a small dialog: no margin but 8 pixels below, the title strip "panTitle"
// on top; the caller adds the body and the button bar.
QVBoxLayout* MakeStripDialogLayout(QDialog& dialog);

// A text box with its caption above it (the label's buddy), both added to layout; the box is
// named objectName, at least 320 pixels wide, and reads as the caption without its " :".
QLineEdit* AddCaptionedBox(QVBoxLayout& layout, const QString& caption, const QString& objectName);

// A bar parented to dialog holding "btControl_Cancel" (rejects the dialog) and "btControl_OK"
// (the default button; the caller connects it).
[[nodiscard]] DialogButtonBar MakeDialogButtonBar(QDialog& dialog, const QMargins& margins);

} // namespace velmora
