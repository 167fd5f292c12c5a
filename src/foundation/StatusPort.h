#pragma once
// The main window's status bar as the controllers see it: a short note that goes away by itself
// after a few seconds ("28 replies sent.").

#include <QString>

namespace velmora {

class StatusPort {
public:
    virtual ~StatusPort() = default;
    virtual void ShowStatus(const QString& text) = 0;
};

// "1 reply sent." / "28 replies sent.": the count with the singular or plural noun.
[[nodiscard]] inline QString SentStatusText(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2 sent.").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace velmora
