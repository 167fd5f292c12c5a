#include "shell/widgets/LinkAccessible.h"

#include "shell/widgets/TLink.h"
#include "shell/widgets/TLinkImage.h"

#include <QAction>

namespace velmora {

namespace {

QAccessibleInterface* LinkFactory(const QString&, QObject* object)
{
    if (auto* link = qobject_cast<TLink*>(object))
        return new LinkAccessible(link);
    if (auto* image = qobject_cast<TLinkImage*>(object))
        return new LinkAccessible(image);
    return nullptr;
}

QAction* ActionOf(QObject* object)
{
    auto* link = qobject_cast<TLink*>(object);
    return link ? link->LinkAction() : nullptr;
}

// Only the link itself is pressable: its icon repeats it for the eye and is left out for the ear,
// so that every command is heard once.
bool Pressable(QObject* object)
{
    return qobject_cast<TLink*>(object) != nullptr;
}

QAccessible::Role RoleOf(QWidget* widget)
{
    return Pressable(widget) ? QAccessible::Link : QAccessible::Graphic;
}

} // namespace

LinkAccessible::LinkAccessible(QWidget* widget)
    : QAccessibleWidget(widget, RoleOf(widget))
{
}

QAccessible::Role LinkAccessible::role() const
{
    return RoleOf(widget());
}

QAccessible::State LinkAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (!Pressable(object()))
        state.invisible = true; // decoration only
    return state;
}

QString LinkAccessible::text(QAccessible::Text t) const
{
    if (!Pressable(object()))
        return {};
    QAction* action = ActionOf(object());
    if (t == QAccessible::Name && action)
        return TLink::CaptionText(action->text());
    if (t == QAccessible::Description && action)
        return action->toolTip();
    return QAccessibleWidget::text(t);
}

QStringList LinkAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (Pressable(object()))
        names.prepend(pressAction());
    return names;
}

void LinkAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction()) {
        if (auto* link = qobject_cast<TLink*>(object()))
            link->Click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList LinkAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() && qobject_cast<TLink*>(object()))
        return {QStringLiteral("Space"), QStringLiteral("Return")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void LinkAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&LinkFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace velmora
