#pragma once
// The desktop's handler for documents and web addresses, as the shell's controllers use it.

#include <QString>
#include <QUrl>

namespace velmora {

class DesktopPort {
public:
    virtual ~DesktopPort() = default;
    // Opens a local file with the desktop's default program (a web page in the web browser).
    virtual void OpenDocument(const QString& path) = 0;
    // Opens a web address in the default web browser.
    virtual void OpenWebAddress(const QUrl& url) = 0;
};

} // namespace velmora
