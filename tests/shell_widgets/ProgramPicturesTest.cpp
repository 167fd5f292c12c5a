// The program's own pictures: every picture list position the program uses has a picture of its
// own, drawn from the compiled-in SVG files, whatever icon theme the desktop has.
#include "shell/widgets/ProgramPictures.h"
#include "shell/core/ShellPicture.h"

#include <QImage>
#include <QPixmap>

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

} // namespace
} // namespace velmora
