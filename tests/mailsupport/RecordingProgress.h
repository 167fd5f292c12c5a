#pragma once
// A ProgressSink for tests: records every call and can press Cancel after a number of updates.

#include "mail/progress/ProgressSink.h"
#include <QList>
#include <QStringList>

namespace velmora::test {

class RecordingProgress : public ProgressSink {
public:
    // cancelAfter: CancelRequested() turns true once SetProgress has been called this many times
    // after the window was shown (negative: never).
    explicit RecordingProgress(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}

    void SetProgress(int position, const QString& text, const QString& title) override
    {
        positions << position;
        calls << QStringLiteral("%1|%2|%3").arg(title, text).arg(position);
        if (shown)
            ++updatesWhileShown_;
    }
    void ShowProgress() override
    {
        calls << QStringLiteral("show");
        shown = true;
    }
    void CloseProgress() override
    {
        calls << QStringLiteral("close");
        shown = false;
    }
    [[nodiscard]] bool CancelRequested() const override
    {
        return cancelAfter_ >= 0 && updatesWhileShown_ >= cancelAfter_;
    }

    QList<int> positions; // every position set, in order
    QStringList calls;    // "title|text|position", "show", "close" in order
    bool shown = false;

private:
    int cancelAfter_;
    int updatesWhileShown_ = 0;
};

} // namespace velmora::test
