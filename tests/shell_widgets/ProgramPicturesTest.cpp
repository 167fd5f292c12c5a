// The program's own pictures: every picture list position the program uses has a picture of its
// own, drawn from the compiled-in SVG files, whatever icon theme the desktop has.
#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Pixels that are not fully transparent.
int DrawnPixels(const QIcon& icon, int size)
{
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return drawn;
}

QImage Image(int index)
{
    return ProgramPictures::ForIndex(index).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ProgramPictures, EveryUsedPositionHasADrawnPicture)
{
    namespace P = ShellPicture;
    const int used[] = {P::Info, P::Operator, P::Settings, P::Database, P::Help, P::Quit, P::Back, P::Add, P::Edit,
                        P::Delete, P::MakeDefault, P::Receive, P::Send, P::List, P::Form, P::Next, P::Previous,
                        P::Reply, P::ReplyAll, P::Remove, P::MoveToDatabase, P::Search, P::Save, P::Message,
                        P::Counter, P::WebForm, P::Incoming, P::Outgoing, P::Templates, P::Structure, P::SelectAll,
                        P::UnselectAll, P::Correct, P::ServerRow, P::AgentRow, P::DefaultMark, P::FormWithoutReply,
                        P::RepliedForm, P::FormField, P::PrimaryProfile, P::Profile, P::TemplateHtml, P::TemplateText};
    for (const int index : used) {
        ASSERT_LT(index, P::PictureCount);
        EXPECT_FALSE(ProgramPictures::NameForIndex(index).isEmpty()) << index;
        EXPECT_GT(DrawnPixels(ProgramPictures::ForIndex(index), 16), 10) << index;
        EXPECT_GT(DrawnPixels(ProgramPictures::ForIndex(index), 32), 40) << index << " at 32 pixels";
    }
    // A position nobody uses stays empty, and so does a disabled link's (index + 500).
    EXPECT_TRUE(ProgramPictures::ForIndex(100).isNull());
    EXPECT_TRUE(ProgramPictures::ForIndex(P::Add + 500).isNull());
}

// The pictures that tell rows apart differ from each other.
TEST(ProgramPictures, PairsThatTellRowsApartDiffer)
{
    namespace P = ShellPicture;
    const std::pair<int, int> pairs[] = {{P::PrimaryProfile, P::Profile}, {P::FormWithoutReply, P::RepliedForm},
                                         {P::ServerRow, P::AgentRow},     {P::TemplateHtml, P::TemplateText}};
    for (const auto& [a, b] : pairs)
        EXPECT_NE(Image(a), Image(b)) << a << " / " << b;
}

TEST(ProgramPictures, MessageBoxAndDialogPicturesExist)
{
    for (const char* name : {"msg-question", "msg-info", "msg-warning", "msg-mistake", "close"})
        EXPECT_GT(DrawnPixels(ProgramPictures::Named(QString::fromLatin1(name)), 32), 40) << name;
    EXPECT_TRUE(ProgramPictures::Named(QStringLiteral("no-such-picture")).isNull());
}

// The picture file drawn straight at that many pixels.
QImage Drawn(const QString& name, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage ImageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Each size is drawn from the file itself, not scaled from another size: at sizes the list never
// had, and at the screen's pixels on a high-density screen.
TEST(ProgramPictures, DrawnAtTheSizeShownAndAtTheScreensPixels)
{
    const QIcon add = ProgramPictures::Named(QStringLiteral("add"));
    for (const int pixels : {16, 20, 40}) {
        const QPixmap pixmap = add.pixmap(pixels, pixels);
        EXPECT_EQ(pixmap.size(), QSize(pixels, pixels));
        EXPECT_EQ(ImageOf(pixmap), Drawn(QStringLiteral("add"), pixels)) << pixels;
    }
    const QPixmap dense = add.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(dense.size(), QSize(32, 32));
    EXPECT_EQ(dense.devicePixelRatio(), 2.0);
    EXPECT_EQ(ImageOf(dense), Drawn(QStringLiteral("add"), 32));
    // Asked again, the same picture comes back (drawn once).
    EXPECT_EQ(add.pixmap(20, 20).cacheKey(), add.pixmap(20, 20).cacheKey());
}

// A disabled command's picture is the style's greyed form of the normal one, at the same size.
TEST(ProgramPictures, DisabledPicturesAreTheStylesGreyedForm)
{
    const QIcon send = ProgramPictures::ForIndex(ShellPicture::Send);
    const QPixmap normal = send.pixmap(QSize(16, 16), QIcon::Normal);
    const QImage disabled = ImageOf(send.pixmap(QSize(16, 16), QIcon::Disabled));
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    EXPECT_EQ(disabled, ImageOf(QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option)));
    EXPECT_NE(disabled, ImageOf(normal));
}

} // namespace
} // namespace velmora
