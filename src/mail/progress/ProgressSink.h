#pragma once
// What a mail run needs of the progress window: TProgressForm implements it, tests record it.

#include <QString>

namespace velmora {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Caption = title; bar = position (0..100); label = text + " : " + position + "%".
    virtual void SetProgress(int position, const QString& text, const QString& title) = 0;
    virtual void ShowProgress() = 0;  // clears the cancel flag first, then shows the window
    virtual void CloseProgress() = 0; // hides the window without counting as a cancel
    [[nodiscard]] virtual bool CancelRequested() const = 0;
};

} // namespace velmora
