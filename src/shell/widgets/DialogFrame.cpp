/*
 * Builds the furniture of small dialogs: a coloured title strip whose close button rejects the
 * dialog, an outer layout with that strip on top, captioned text boxes, and a Cancel and OK bar.
 * The strip, the bar and their buttons are parented to the dialog or their row at creation; a
 * captioned box and its label get their parent when the layout adds them. Callers reach the parts
 * through the returned structs.
 */
#include "shell/widgets/DialogFrame.h"

#include "shell/widgets/ProgramPictures.h"
#include "shell/widgets/TitleStripMover.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

DialogTitleStrip MakeDialogTitleStrip(QDialog& dialog, const QString& objectName, const QMargins& margins)
{
    DialogTitleStrip result;
    auto* strip = new QWidget(&dialog);
    strip->setObjectName(objectName);
    strip->setAttribute(Qt::WA_StyledBackground);
    // The "#name" selector keeps the background on the strip itself, and WA_StyledBackground lets
    // a plain QWidget paint it; example: "panTitle" gives "#panTitle{...}".
    strip->setStyleSheet(QStringLiteral("#%1{background:#316AC5;} QLabel{color:white;font-weight:bold;}").arg(objectName));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(margins);
    // Takes the title as it is at this moment; a later setWindowTitle leaves the label unchanged,
    // so the label is returned for callers to update.
    auto* caption = new QLabel(dialog.windowTitle(), strip);
    row->addWidget(caption, 1);
    auto* close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("imgCloseForm"));
    close->setIcon(ProgramPictures::Named(QStringLiteral("close")));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:1px;}QToolButton:hover{background:#EB1D05;}"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFocusPolicy(Qt::NoFocus); // Escape closes the same way
    QObject::connect(close, &QToolButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(close);
    // The strip is the dialog's only title: no window manager title bar above it.
    TitleStripMover::Attach(dialog, *strip);
    result.strip = strip;
    result.caption = caption;
    result.close = close;
    return result;
}

QVBoxLayout* MakeStripDialogLayout(QDialog& dialog)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 8);
    // Only the bottom margin of 8 remains, so the strip spans the dialog's full width.
    layout->addWidget(MakeDialogTitleStrip(dialog, QStringLiteral("panTitle"), QMargins(10, 4, 4, 4)).strip);
    return layout;
}

QLineEdit* AddCaptionedBox(QVBoxLayout& layout, const QString& caption, const QString& objectName)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    // Drops the last two characters; example: "Name :" becomes "Name". The caption must end with
    // the two characters to drop.
    box->setAccessibleName(caption.chopped(2).trimmed());
    box->setMinimumWidth(320);
    auto* label = new QLabel(caption);
    // The buddy lets the caption's '&' mnemonic move focus to the box.
    label->setBuddy(box);
    layout.addWidget(label);
    layout.addWidget(box);
    return box;
}

DialogButtonBar MakeDialogButtonBar(QDialog& dialog, const QMargins& margins)
{
    DialogButtonBar result;
    auto* bar = new QWidget(&dialog);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(margins);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("btControl_Cancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"), bar);
    ok->setObjectName(QStringLiteral("btControl_OK"));
    // Enter presses OK as the default button; Cancel is added first, so OK sits rightmost.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    result.bar = bar;
    result.cancel = cancel;
    result.ok = ok;
    return result;
}

} // namespace velmora
