#include "shell/widgets/ProgramPictures.h"

#include "shell/core/ShellPicture.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace velmora::ProgramPictures {

namespace {

const QHash<int, QString>& IndexNames()
{
    namespace P = ShellPicture;
    static const QHash<int, QString> names{
        {P::Info, "info"},
        {P::Operator, "operator"},
        {P::Settings, "settings"},
        {P::Database, "database"},
        {P::Help, "help"},
        {P::Quit, "quit"},
        {P::Back, "back"},
        {P::Add, "add"},
        {P::Edit, "edit"},
        {P::Delete, "delete"},
        {P::MakeDefault, "make-default"},
        {P::Receive, "receive"},
        {P::Send, "send"},
        {P::List, "list"},
        {P::Form, "form"},
        {P::Next, "next"},
        {P::Previous, "previous"},
        {P::Reply, "reply"},
        {P::ReplyAll, "reply-all"},
        {P::Remove, "remove"},
        {P::MoveToDatabase, "move-to-database"},
        {P::Search, "search"},
        {P::Save, "save"},
        {P::Message, "message"},
        {P::Counter, "counter"},
        {P::WebForm, "web-form"},
        {P::Incoming, "incoming"},
        {P::Outgoing, "outgoing"},
        {P::Templates, "templates"},
        {P::Structure, "structure"},
        {P::SelectAll, "select-all"},
        {P::UnselectAll, "unselect-all"},
        {P::Correct, "correct"},
        {P::ServerRow, "server"},
        {P::AgentRow, "agent"},
        {P::DefaultMark, "default-mark"},
        {P::FormWithoutReply, "form-new"},
        {P::FormField, "form-field"},
        {P::PrimaryProfile, "profile-primary"},
        {P::TemplateHtml, "template-html"},
        {P::Profile, "profile"},
        {P::TemplateText, "template-text"},
        {P::RepliedForm, "form-replied"},
    };
    return names;
}

QPixmap Render(QSvgRenderer& renderer, int pixels)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

} // namespace

QIcon Named(const QString& name)
{
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int pixels : {16, 24, 32, 48, 64, 96})
        icon.addPixmap(Render(renderer, pixels));
    return icon;
}

QString NameForIndex(int index)
{
    return IndexNames().value(index);
}

QIcon ForIndex(int index)
{
    const QString name = NameForIndex(index);
    return name.isEmpty() ? QIcon() : Named(name);
}

} // namespace velmora::ProgramPictures
