#pragma once
// The desktop's handler for documents and web addresses, as the shell's controllers use it.

#include <QString>
#include <QUrl>

#include <functional>

namespace velmora {

class DesktopPort {
public:
    virtual ~DesktopPort() = default;
    // Opens a local file with the desktop's default program (a web page in the web browser).
    // failed runs when no program could open it: at once, or later, once the desktop's opener
    // has said that it found none.
    virtual void OpenDocument(const QString& path, const std::function<void()>& failed) = 0;
    // Opens a web address in the default web browser; failed as above.
    virtual void OpenWebAddress(const QUrl& url, const std::function<void()>& failed) = 0;
};

} // namespace velmora
