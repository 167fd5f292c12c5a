#pragma once
// The progress window of a mail run: modeless, on top, centred on its owner, with a Cancel button.
// Frameless: its "PROCESS IN PROGRESS" band is the title strip and moves the window.
// Cancel, Escape, the window being closed or hidden otherwise, or MailRunState's cancel request
// (the main window closed during the run) ask the run to stop (CancelRequested); the run's own
// CloseProgress at its end does not.

#include "mail/progress/ProgressSink.h"
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class TProgressForm : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* owner = nullptr);

    void SetProgress(int position, const QString& text, const QString& title) override;
    void ShowProgress() override;
    void CloseProgress() override;
    [[nodiscard]] bool CancelRequested() const override { return cancelRequested_; }

    [[nodiscard]] QLabel* headerStrip() const { return header_; }
    [[nodiscard]] QProgressBar* pbProgrForm_Progress() const { return progress_; }
    [[nodiscard]] QLabel* lblProgrForm_Progress() const { return label_; }
    [[nodiscard]] QPushButton* btnProgrForm_Cancel() const { return cancel_; }

protected:
    void hideEvent(QHideEvent* event) override; // FormHide
    void closeEvent(QCloseEvent* event) override; // closed by the window system: the window hides
    void reject() override;                     // Escape: same as Cancel, the window stays

private:
    void btnProgrForm_CancelClick();
    void buildControls();
    void centreOnOwner();

    QLabel* header_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelRequested_ = false;
    bool closingAtEnd_ = false;
};

} // namespace velmora
