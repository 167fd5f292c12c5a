#pragma once
// What assistive tools see of a TLink: a link named after its action's caption, described by its
// hint, with a press action that runs it. A TLinkImage beside it only repeats the link for the
// eye: it is a nameless graphic marked invisible, so every command is heard once.

#include <QAccessibleWidget>

namespace velmora {

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(QWidget* widget);

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;

    // Registers the factory that gives TLink and TLinkImage this interface (once per process).
    static void Install();
};

} // namespace velmora
