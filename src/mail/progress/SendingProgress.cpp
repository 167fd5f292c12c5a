/*
 * Shows the progress window at 0 on construction, moves it after each sent message and closes it
 * in the destructor.
 */
#include "mail/progress/SendingProgress.h"

#include "mail/progress/ProgressFigures.h"

namespace velmora {

namespace {
const QString kText = QStringLiteral("Mail sending");
const QString kTitle = QStringLiteral("MAIL SENDING");
} // namespace

SendingProgress::SendingProgress(ProgressSink& progress, qint64 total) : progress_(progress), total_(total)
{
    progress_.SetProgress(0, kText, kTitle);
    progress_.ShowProgress();
}

SendingProgress::~SendingProgress()
{
    progress_.CloseProgress();
}

void SendingProgress::MessageSent(qint64 index)
{
    // 3 of 8 gives 37.5, and the half rounds to the even 38.
    progress_.SetProgress(PercentHalfEven(index, total_), kText, kTitle);
}

} // namespace velmora
