#pragma once
// Shows the progress window for a scope and closes it on every way out, an exception included.

#include "mail/ProgressSink.h"

namespace velmora {

class ProgressShown {
public:
    explicit ProgressShown(ProgressSink& progress) : progress_(progress) { progress_.ShowProgress(); }
    ~ProgressShown() { progress_.CloseProgress(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    ProgressSink& progress_;
};

} // namespace velmora
