#pragma once
// Keeps a second mail run from starting while one runs. Hold one for the whole run:
//     MailRunGuard guard;
//     if (!guard.acquired()) return false; // another run is active
// The guard is released when it goes out of scope. Taking and releasing the slot is announced
// (MailRunState), so the main window lets nothing else run meanwhile.

namespace velmora {

class MailRunGuard {
public:
    MailRunGuard();
    ~MailRunGuard();
    MailRunGuard(const MailRunGuard&) = delete;
    MailRunGuard& operator=(const MailRunGuard&) = delete;

    // True when this guard owns the single mail-run slot.
    [[nodiscard]] bool acquired() const { return acquired_; }
    // True while any guard owns the slot (for disabling commands).
    [[nodiscard]] static bool isActive();

private:
    bool acquired_ = false;
};

} // namespace velmora
