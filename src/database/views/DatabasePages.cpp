/*
 * Puts database mode into the main window. The page of found records replaces the window's
 * placeholder list, then the dialogs and the controllers are built in the order they need each
 * other: the mode controller takes the page and the search dialog, and the records controller, the
 * exporter and the bulk-message controller take the mode controller. Save-as-CSV items join two
 * menus, and the message editor chain goes from its model to its editor, then to its window. The
 * destructor takes all of this down roughly in reverse.
 */
#include "database/views/DatabasePages.h"

#include "database/BulkMessageController.h"
#include "database/DatabaseMessageEditor.h"
#include "database/DatabaseModeController.h"
#include "database/DatabaseTexts.h"
#include "database/DatabaseRecordsController.h"
#include "database/EmailListExporter.h"
#include "database/FoundRecordsModel.h"
#include "database/views/TDatabasePage.h"
#include "database/views/TSaveFileChooser.h"
#include "database/views/TformDBcontent.h"
#include "database/views/TformSearch.h"
#include "shell/help/THelpWindow.h"
#include "shell/window/TfrmMain.h"
#include "composer/CaretMemory.h"
#include "composer/MessageEditorModel.h"
#include "composer/views/TFileChooser.h"

#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTreeWidget>

#include <stdexcept>

namespace velmora {

namespace {

// Passed to the window's picture list for the icon the model shows on the records.
constexpr int RecordPicture = 43;
// Help context of the list of found records.
constexpr int ListHelpContext = 34;

} // namespace

DatabasePages::DatabasePages(TfrmMain& window, const MailAgentPlatform& agents)
{
    // The page comes first, because the mode controller's and the records controller's ports take
    // it.
    BuildPage(window);
    search_ = new TformSearch(&window, window.Messages());
    content_ = new TformDBcontent(&window);
    files_ = std::make_unique<TSaveFileChooser>(&window);
    mode_ = std::make_unique<DatabaseModeController>(
        window.State(), window.Commands(),
        DatabaseModeController::Ports{window.Controller(), window.Messages(), *search_, *page_, agents});
    records_ = std::make_unique<DatabaseRecordsController>(
        *mode_, window.Commands(), DatabaseRecordsController::Ports{window.Messages(), *page_, *content_});
    exporter_ = std::make_unique<EmailListExporter>(mode_->State(), window.Commands(),
                                                    EmailListExporter::Ports{window.Messages(), *files_});
    // Runs after the exporter is built; it looks up the CSV command's image among the window's
    // commands.
    AddCsvMenuItems(window);
    BuildMessaging(window, agents);
    // A double click runs actDBmain05 through the window; the page as context ends the connection
    // with the page.
    QObject::connect(page_, &TDatabasePage::rowActivated, page_,
                     [&window] { window.RunCommand(QStringLiteral("actDBmain05")); });
}

DatabasePages::~DatabasePages()
{
    // The controllers let go of the commands first; then nothing of the window reaches them.
    bulk_.reset();
    // Each controller goes before the widgets and models it holds. A widget the window has already
    // destroyed leaves its QPointer null, and delete of null does nothing.
    delete editorWindow_;
    editor_.reset();
    model_.reset();
    delete general_;
    delete tags_;
    delete progress_;
    exporter_.reset();
    records_.reset();
    mode_.reset();
    delete page_;
    delete search_;
    delete content_;
}

void DatabasePages::BuildPage(TfrmMain& window)
{
    // Without the page or its layout there is nowhere to put the list, so building stops with
    // logic_error.
    QWidget* host = window.Page(PageIndex);
    if (!host || !host->layout())
        throw std::logic_error("the main window has no page for database mode");
    // The window's placeholder list gives way to the view of the found records; its context menu
    // stays the same.
    delete host->findChild<QTreeWidget*>(QStringLiteral("lvDBsearch_List"));
    page_ = new TDatabasePage(host);
    host->layout()->addWidget(page_);
    page_->Model()->SetRecordIcon(QVariant::fromValue(window.Pictures().Icon(RecordPicture)));
    QTableView* list = page_->List();
    THelpWindow::SetHelpContext(list, ListHelpContext);
    // The request's position is relative to the list's viewport, so it is mapped from there to the
    // screen.
    if (QMenu* popup = window.findChild<QMenu*>(QStringLiteral("popMenu_DB"))) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                         [list, popup](const QPoint& pos) { popup->popup(list->viewport()->mapToGlobal(pos)); });
    }
}

// In popMenu_DB and menuDatabase, "Save as CSV" goes right after the item whose velmoraCommand is
// actDBmain06. For example, with items [A, actDBmain06, B] it lands before B. When there is no
// such item, or it is the last one, before stays null and the new item is appended. A missing menu
// is skipped.
void DatabasePages::AddCsvMenuItems(TfrmMain& window)
{
    const QString command = QString::fromLatin1(EmailListExporter::CsvCommand);
    QList<QMenu*> menus{window.findChild<QMenu*>(QStringLiteral("popMenu_DB")),
                        window.findChild<QMenu*>(QStringLiteral("menuDatabase"))};
    for (QMenu* menu : menus) {
        if (!menu)
            continue;
        QAction* before = nullptr;
        const QList<QAction*> items = menu->actions();
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            if (items[i]->property("velmoraCommand").toString() == QLatin1String("actDBmain06"))
                before = items[i + 1];
        }
        auto* item = new QAction(QStringLiteral("Save as CSV"), menu);
        item->setObjectName(QStringLiteral("mnDBsaveCsv"));
        item->setProperty("velmoraCommand", command);
        item->setIcon(window.Pictures().Icon(window.Commands().Find(command)->imageIndex));
        menu->insertAction(before, item);
        // The menu as context ends the connection when the menu goes.
        QObject::connect(item, &QAction::triggered, menu, [&window, command] { window.RunCommand(command); });
    }
}

TagChooserSetup DatabasePages::MessageTagSetup()
{
    TagChooserSetup setup;
    setup.objectName = QStringLiteral("TformDBMsgTags");
    setup.listHeight = 120;
    setup.fixedRows = {{QStringLiteral("<!=email>"), QStringLiteral("E-mail")},
                       {QStringLiteral("<!=name>"), QStringLiteral("Name")}};
    setup.noTagText = DatabaseTexts::NoTagChosen;
    return setup;
}

void DatabasePages::BuildMessaging(TfrmMain& window, const MailAgentPlatform& agents)
{
    // The dialogs are children of the window; the file chooser and the models are owned here.
    general_ = new TformDBMsgGeneral(&window, window.Messages());
    tags_ = new TformReplyTags(&window, window.Messages(), MessageTagSetup());
    progress_ = new TProgressForm(&window);
    openFiles_ = std::make_unique<TFileChooser>(&window);
    model_ = std::make_unique<MessageEditorModel>(
        MessageEditorModel::Options{true, true, DatabaseTexts::RemoveAttachmentQuestion},
        MessageEditorModel::Ports{window.Messages(), *openFiles_, ApplicationCaretMemory()});
    editor_ = std::make_unique<DatabaseMessageEditor>(
        *model_, DatabaseMessageEditor::Ports{window.Messages(), *general_, *tags_});
    editorWindow_ = new TformDBMsgReview(&window, window.HintArea(), *editor_);
    // Built last, because it takes the mode controller, the editor, its window, the page and the
    // progress window.
    bulk_ = std::make_unique<BulkMessageController>(
        *mode_, window.Commands(), *editor_,
        BulkMessageController::Ports{window.Messages(), *editorWindow_, *page_, *progress_, agents, &window});
}

// The caller keeps the result while the window lives.
std::unique_ptr<DatabasePages> InstallDatabasePages(TfrmMain& window, const MailAgentPlatform& agents)
{
    return std::make_unique<DatabasePages>(window, agents);
}

} // namespace velmora
