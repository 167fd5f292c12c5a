/*
 * Supplies the main window's pictures and the program's artwork. Build takes each picture from the
 * desktop theme, falling back to the style's standard icon, and lays them out at their
 * ShellPicture positions. Artwork paints the splash and about card from nothing, without image
 * files.
 */
#include "shell/ShellPictureList.h"

#include "shell/ShellPicture.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace velmora {

namespace {

// One table row: the ShellPicture position, the theme icon name tried first, and the style's icon
// for when the theme lacks it.
struct PictureSource {
    int index;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

const QList<PictureSource>& Sources()
{
    namespace P = ShellPicture;
    using S = QStyle;
    // Built on first call. Two positions may share a theme name, as Receive and Incoming do.
    static const QList<PictureSource> sources{
        {P::Info, "dialog-information", S::SP_MessageBoxInformation},
        {P::Operator, "mail-read", S::SP_ComputerIcon},
        {P::Settings, "preferences-system", S::SP_FileDialogDetailedView},
        {P::Database, "drive-harddisk", S::SP_DriveHDIcon},
        {P::Help, "help-contents", S::SP_DialogHelpButton},
        {P::Quit, "application-exit", S::SP_DialogCloseButton},
        {P::Back, "go-home", S::SP_ArrowBack},
        {P::Add, "list-add", S::SP_FileDialogNewFolder},
        {P::Edit, "document-properties", S::SP_FileDialogContentsView},
        {P::Delete, "edit-delete", S::SP_TrashIcon},
        {P::MakeDefault, "emblem-default", S::SP_DialogApplyButton},
        {P::Receive, "mail-receive", S::SP_ArrowDown},
        {P::Send, "mail-send", S::SP_ArrowUp},
        {P::List, "view-list-details", S::SP_FileDialogListView},
        {P::Form, "text-x-generic", S::SP_FileIcon},
        {P::Next, "go-next", S::SP_ArrowRight},
        {P::Previous, "go-previous", S::SP_ArrowLeft},
        {P::Reply, "mail-reply-sender", S::SP_CommandLink},
        {P::ReplyAll, "mail-reply-all", S::SP_MediaSeekForward},
        {P::Remove, "list-remove", S::SP_DialogDiscardButton},
        {P::MoveToDatabase, "document-save-as", S::SP_DriveFDIcon},
        {P::Search, "system-search", S::SP_FileDialogContentsView},
        {P::Save, "document-save", S::SP_DialogSaveButton},
        {P::Message, "mail-message-new", S::SP_FileDialogInfoView},
        {P::Counter, "accessories-calculator", S::SP_FileDialogDetailedView},
        {P::WebForm, "text-html", S::SP_DesktopIcon},
        {P::Incoming, "mail-receive", S::SP_ArrowDown},
        {P::Outgoing, "mail-send", S::SP_ArrowUp},
        {P::Templates, "document-new", S::SP_FileDialogStart},
        {P::Structure, "view-form", S::SP_FileDialogListView},
        {P::SelectAll, "edit-select-all", S::SP_DialogYesButton},
        {P::UnselectAll, "edit-clear", S::SP_DialogNoButton},
        {P::Correct, "document-edit", S::SP_BrowserReload},
        {P::PrimaryProfile, "user-home", S::SP_DirHomeIcon},
        {P::Profile, "folder", S::SP_DirIcon},
    };
    return sources;
}

} // namespace

TImageList ShellPictureList::Build(const QStyle* style)
{
    // Keyed by position, so the order of rows in the table does not matter.
    QHash<int, QIcon> icons;
    for (const PictureSource& source : Sources())
        icons.insert(source.index, QIcon::fromTheme(QString::fromLatin1(source.themeName),
                                                    style->standardIcon(source.fallback)));
    TImageList list(QSize(16, 16));
    // Walking every position from 0 gives exactly PictureCount entries. QHash::value yields an
    // empty QIcon for a position with no row, which keeps later pictures at their indices.
    for (int i = 0; i < ShellPicture::PictureCount; ++i)
        list.Add(icons.value(i));
    return list;
}

QPixmap ShellPictureList::Artwork(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs corner to corner, from top left to bottom right. Filling the whole rect
    // also covers the new pixmap's uninitialised pixels.
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x31, 0x6A, 0xC5));
    gradient.setColorAt(1, QColor(0x12, 0x2E, 0x6B));
    painter.fillRect(pixmap.rect(), gradient);
    // An envelope, for a program whose forms arrive as mail.
    const QRectF envelope(size.width() * 0.08, size.height() * 0.25, size.height() * 0.62, size.height() * 0.44);
    painter.setPen(QPen(QColor(0xFF, 0xFB, 0xF0), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(envelope, 4, 4);
    painter.drawLine(envelope.topLeft(), envelope.center());
    painter.drawLine(envelope.topRight(), envelope.center());
    QFont font = painter.font();
    font.setBold(true);
    // One fifth of the height: 26 px on a 130 px card.
    font.setPixelSize(size.height() / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text starts 5% of the width to the right of the envelope, near x 122 on that card, and
    // is centred over the full height.
    const QRectF textArea(envelope.right() + size.width() * 0.05, 0, size.width() - envelope.right(), size.height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("VELMORA"));
    return pixmap;
}

} // namespace velmora
