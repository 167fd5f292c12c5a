#pragma once
// The progress window of a sending run (SMTP or a local mail agent): shown at 0 with "Mail sending"
// under the title "MAIL SENDING", moved to i / total * 100 (halves to even) after message i,
// counted from 0, and closed on every way out of the run, an exception included.

#include "mail/progress/ProgressSink.h"

#include <QtGlobal>

namespace velmora {

class SendingProgress {
public:
    SendingProgress(ProgressSink& progress, qint64 total);
    ~SendingProgress();
    SendingProgress(const SendingProgress&) = delete;
    SendingProgress& operator=(const SendingProgress&) = delete;

    void MessageSent(qint64 index);

private:
    ProgressSink& progress_;
    qint64 total_;
};

} // namespace velmora
