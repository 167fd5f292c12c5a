/*
 * Turns picture names and ShellPicture positions into icons whose pixels come from SVG resources.
 * Named checks that ":/pictures/<name>.svg" exists and wraps that path in a SvgPictureEngine.
 * ForIndex first maps the position to a name through a fixed table, then calls Named. The engine
 * renders the file lazily, once per pixel size and icon mode, and answers later requests for the
 * same pair from its own cache.
 */
#include "shell/widgets/ProgramPictures.h"

#include "shell/core/ShellPicture.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace velmora::ProgramPictures {

namespace {

// Built on the first call as a function-local static and returned by reference. A position missing
// from the table has no picture.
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

// Draws one picture file at the sizes asked for, each the first time it is asked for, and keeps
// what it drew. A window at start-up asks for a few pictures at one size; nothing else is drawn.
class SvgPictureEngine : public QIconEngine {
public:
    explicit SvgPictureEngine(QString path) : path_(std::move(path)) {}

    // The target rectangle is in device-independent pixels, so it is multiplied by the device's
    // pixel ratio to render at screen pixels. For example, a 16 x 16 rect on a 2.0 screen draws a
    // 32 x 32 pixmap marked with ratio 2, which drawPixmap shows back at 16 x 16. Without a device
    // the ratio is 1.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in the screen's pixels already (QIcon::pixmap multiplies it by scale).
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        Q_UNUSED(state);
        if (pixels.isEmpty())
            return {};
        // The cache key joins size and mode, e.g. 32 x 32 in QIcon::Disabled gives "32x32/1". The
        // state is ignored, so On and Off share entries.
        const QString key = QStringLiteral("%1x%2/%3").arg(pixels.width()).arg(pixels.height()).arg(int(mode));
        if (const auto found = drawn_.constFind(key); found != drawn_.constEnd())
            return *found;
        // Active is drawn exactly like Normal. Disabled and Selected are derived from the normal
        // drawing by the style.
        QPixmap pixmap = mode == QIcon::Normal || mode == QIcon::Active ? Draw(pixels) : Greyed(pixels, mode);
        pixmap.setDevicePixelRatio(scale);
        drawn_.insert(key, pixmap);
        return pixmap;
    }
    // Any requested size can be drawn, so it comes back unchanged. availableSizes only lists
    // typical sizes.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(96, 96)};
    }
    QString key() const override { return QStringLiteral("velmora-svg-picture"); }
    // A clone starts with an empty cache and redraws on demand.
    QIconEngine* clone() const override { return new SvgPictureEngine(path_); }
    // Never null: Named only creates an engine once the file exists.
    bool isNull() override { return false; }

private:
    QPixmap Draw(const QSize& pixels)
    {
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        // A renderer is created for each draw and reads the resource each time. It paints onto the
        // whole transparent pixmap.
        QSvgRenderer renderer(path_);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        return pixmap;
    }
    // A disabled or selected picture as the style draws it from the normal one.
    QPixmap Greyed(const QSize& pixels, QIcon::Mode mode)
    {
        const QPixmap normal = Draw(pixels);
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        const QStyle* style = QApplication::style();
        // Without an application style, the normal picture is returned unchanged.
        return style ? style->generatedIconPixmap(mode, normal, &option) : normal;
    }

    QString path_;
    QHash<QString, QPixmap> drawn_;
};

} // namespace

QIcon Named(const QString& name)
{
    const QString path = QStringLiteral(":/pictures/%1.svg").arg(name);
    // An empty name or a missing resource yields a null QIcon instead of an engine that would have
    // nothing to draw.
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    return QIcon(new SvgPictureEngine(path));
}

QString NameForIndex(int index)
{
    // QHash::value gives an empty QString for an index not in the table.
    return IndexNames().value(index);
}

QIcon ForIndex(int index)
{
    const QString name = NameForIndex(index);
    // An unused position returns a null icon without building a resource path.
    return name.isEmpty() ? QIcon() : Named(name);
}

} // namespace velmora::ProgramPictures
