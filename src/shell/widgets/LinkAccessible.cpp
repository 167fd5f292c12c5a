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

// The link is what a screen reader hears; its icon repeats it for the eye and is left out for the
// ear, so that every command is heard once.
bool Heard(QObject* object)
{
    return qobject_cast<TLink*>(object) != nullptr;
}

// An information panel's link (a counter) keeps its enabled state and stands for no command: it is
// read as text, with nothing to press.
bool Informational(QObject* object)
{
    auto* link = qobject_cast<TLink*>(object);
    return link && link->KeepEnabled();
}

bool Pressable(QObject* object)
{
    return Heard(object) && !Informational(object);
}

QAccessible::Role RoleOf(QWidget* widget)
{
    if (!Heard(widget))
        return QAccessible::Graphic;
    return Informational(widget) ? QAccessible::StaticText : QAccessible::Link;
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
    if (!Heard(object()))
        state.invisible = true; // decoration only
    return state;
}

QString LinkAccessible::text(QAccessible::Text t) const
{
    if (!Heard(object()))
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
        if (Pressable(object()))
            qobject_cast<TLink*>(object())->Click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList LinkAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() && Pressable(object()))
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
