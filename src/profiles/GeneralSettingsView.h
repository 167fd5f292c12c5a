#pragma once
// What the profile editing session asks of the general settings page (pgWorkArea02).

#include <QString>

namespace velmora {

// The three exclusive deletion choices of the page, or none chosen.
enum class DeletionChoice {
    None,
    DontDelete,     // "don't delete at all": DelOrder "no"
    AfterReceiving, // "delete after recieving from Inbox folder / POP3 server": DelOrder "read"
    AfterReplies,   // "delete after replies are sent": DelOrder "send"
};

// Everything the page shows, as the user left it.
struct GeneralPageValues {
    QString name;
    QString comments;
    bool primary = false;
    DeletionChoice deletion = DeletionChoice::None;
    bool keepForms = false;
    bool keepReplies = false;
    bool operator==(const GeneralPageValues&) const = default;
};

class GeneralSettingsView {
public:
    virtual ~GeneralSettingsView() = default;
    // Puts the values into the page's controls.
    virtual void SetGeneralValues(const GeneralPageValues& values) = 0;
    // The values of the page's controls now.
    [[nodiscard]] virtual GeneralPageValues GeneralValues() const = 0;
    // Gives the profile name box the keyboard focus.
    virtual void FocusGeneralPage() = 0;
};

} // namespace velmora
