#pragma once
// A progress sink for a mail run without a window (a batch program, a benchmark): shows nothing
// and is never cancelled.

#include "mail/progress/ProgressSink.h"

namespace velmora {

class QuietProgress : public ProgressSink {
public:
    void SetProgress(int, const QString&, const QString&) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    [[nodiscard]] bool CancelRequested() const override { return false; }
};

} // namespace velmora
