#pragma once
// The main window's list of commands, kept in Qt Core: each named command has a caption, a hint,
// a picture index, an enabled state and a handler. The window mirrors every command onto the
// QAction of the same name (commandChanged) and runs commands only through Run, so a disabled
// command does nothing whoever runs it. What the user picks (a menu item, a link, a key) comes in
// through RunByUser, which also refuses while a mail run is in progress; the commands a command
// runs in turn go through Run and keep working inside a run.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

struct CommandInfo {
    QString caption;
    QString hint;
    int imageIndex = -1;
    bool enabled = true;
    std::function<void()> handler;
};

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    // Picture indices at or above this one draw nothing (the picture list is shorter).
    static constexpr int DisabledPictureOffset = 500;

    using QObject::QObject;

    // Adds a command (or replaces the one of that name).
    void Add(const QString& name, const QString& caption, int imageIndex, std::function<void()> handler);
    // Gives an existing command another handler; false for an unknown name.
    bool SetHandler(const QString& name, std::function<void()> handler);

    [[nodiscard]] bool Contains(const QString& name) const { return commands_.contains(name); }
    // The command of that name, or nullptr.
    [[nodiscard]] const CommandInfo* Find(const QString& name) const;
    // Every name in the order added.
    [[nodiscard]] const QStringList& Names() const { return order_; }

    // Runs the command's handler; false (and nothing runs) when unknown or disabled.
    bool Run(const QString& name);
    // Runs a command the user picked: as Run, and false (nothing runs) while a mail run holds the
    // window.
    bool RunByUser(const QString& name);

    void SetEnabled(const QString& name, bool enabled);
    void SetCaption(const QString& name, const QString& caption);
    void SetHint(const QString& name, const QString& hint);
    void SetImageIndex(const QString& name, int imageIndex);

    // Disables each command; a picture index below 500 gets 500 added, so no picture shows.
    void DisableLinks(const QStringList& names);
    // Enables each command; a picture index of 500 or more gets 500 taken away.
    void EnableLinks(const QStringList& names);

signals:
    // Caption, hint, picture or enabled state of the named command changed.
    void commandChanged(const QString& name);

private:
    CommandInfo* FindMutable(const QString& name);

    QHash<QString, CommandInfo> commands_;
    QStringList order_;
};

} // namespace velmora
