/*
 * Builds a small modeless, always-on-top window holding one read-only, unfocusable bold line, and
 * shows or hides it on request. ShowLoading fits the size, centres the window on the owner when
 * there is one, and paints it before returning.
 */
#include "submissions/operator/views/TformLoading.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

TformLoading::TformLoading(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint), owner_(owner)
{
    setObjectName(QStringLiteral("TformLoading"));
    setWindowTitle(QStringLiteral("Receiving submissions ..."));
    setModal(false);
    auto* line = new QLineEdit(QStringLiteral("Receiving submissions.... Please wait"), this);
    line->setObjectName(QStringLiteral("txtLoading"));
    line->setReadOnly(true);
    line->setFrame(false);
    line->setFocusPolicy(Qt::NoFocus);
    line->setAlignment(Qt::AlignCenter);
    QFont font = line->font();
    font.setBold(true);
    line->setFont(font);
    line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The minimum width is the text's advance plus 40 pixels, so the centred line is never
    // clipped.
    line->setMinimumWidth(line->fontMetrics().horizontalAdvance(line->text()) + 40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 18, 16, 18);
    layout->addWidget(line);
}

void TformLoading::ShowLoading()
{
    adjustSize();
    if (owner_)
        move(owner_->frameGeometry().center() - rect().center());
    show();
    raise();
    // The agent call that follows blocks the thread: paint the window first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformLoading::CloseLoading()
{
    hide();
}

} // namespace velmora
