#pragma once
// The desktop's Secret Service (GNOME Keyring, KWallet's Secret Service) through libsecret, for
// the few secrets the program keeps: each secret is an item of the schema "org.velmora.Password"
// with one attribute "id" that names it. The calls are synchronous and bounded in time:
// - without a session bus (no DBUS_SESSION_BUS_ADDRESS and no $XDG_RUNTIME_DIR/bus) nothing is
//   tried at all, so a headless run never waits for D-Bus; a bus is never auto-launched;
// - without a screen (no DISPLAY or WAYLAND_DISPLAY) a locked keyring is not unlocked, because
//   no unlock prompt could be answered; the service then does not count as answering;
// - every call is cancelled after a time limit: a few seconds where no prompt can be shown, a
//   few minutes where the user may be answering an unlock prompt.
// Secrets and their ids are never written into a log.

#include <QString>

#include <optional>

namespace velmora::Keyring {

// True when a Secret Service answers on the session bus and can take a new secret: its default
// collection exists and is unlocked, or a screen is there to show the unlock prompt.
[[nodiscard]] bool Answers();

// Stores the secret under the id in the default collection (a new item, or the item of that id
// replaced). False when no service answered or it refused.
[[nodiscard]] bool Store(const QString& id, const QString& label, const QString& secret);

// The secret stored under the id; nothing when no service answers, no item has the id, or the
// item is locked and cannot be unlocked now.
[[nodiscard]] std::optional<QString> Lookup(const QString& id);

// Removes the item of the id. True when no such item is left (also when there was none).
bool Clear(const QString& id);

} // namespace velmora::Keyring
