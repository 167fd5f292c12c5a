#pragma once
// Database mode put into the main window: the page of found records (pgWorkArea10), the search
// dialog, the record window, the file-save dialog, the database message editor with its dialogs,
// the progress window, and the controllers of its commands.
//
// Whoever builds the main window keeps the result for as long as the window lives; the window and
// the mail agent platform must outlive it.

#include "database/views/TDatabasePage.h"
#include "database/views/TformDBMsgGeneral.h"
#include "database/views/TformDBMsgReview.h"
#include "database/views/TformDBcontent.h"
#include "database/views/TformSearch.h"
#include "mail/progress/TProgressForm.h"
#include "composer/views/TformReplyTags.h"

#include <QPointer>

#include <memory>

namespace velmora {

class BulkMessageController;
class DatabaseMessageEditor;
class DatabaseModeController;
class DatabaseRecordsController;
class MessageEditorModel;
class TFileChooser;
class EmailListExporter;
class MailAgentPlatform;
class TSaveFileChooser;
class TfrmMain;

class DatabasePages {
public:
    // Index of pgWorkArea10 in the work area.
    static constexpr int PageIndex = 9;

    DatabasePages(TfrmMain& window, const MailAgentPlatform& agents);
    ~DatabasePages();
    DatabasePages(const DatabasePages&) = delete;
    DatabasePages& operator=(const DatabasePages&) = delete;

    // The tag chooser of the database message editor: the two fixed rows "<!=email>" (E-mail)
    // and "<!=name>" (Name).
    [[nodiscard]] static TagChooserSetup MessageTagSetup();

    [[nodiscard]] DatabaseModeController& Mode() { return *mode_; }
    [[nodiscard]] TDatabasePage& Page() { return *page_; }
    [[nodiscard]] TformSearch& SearchDialog() { return *search_; }
    [[nodiscard]] TformDBcontent& RecordWindow() { return *content_; }
    [[nodiscard]] TformDBMsgReview& MessageEditor() { return *editorWindow_; }
    [[nodiscard]] TformDBMsgGeneral& MessageGeneral() { return *general_; }
    [[nodiscard]] TformReplyTags& MessageTags() { return *tags_; }
    [[nodiscard]] BulkMessageController& Bulk() { return *bulk_; }

private:
    void BuildPage(TfrmMain& window);
    void AddCsvMenuItems(TfrmMain& window);
    void BuildMessaging(TfrmMain& window, const MailAgentPlatform& agents);

    QPointer<TDatabasePage> page_;       // owned by pgWorkArea10
    QPointer<TformSearch> search_;       // owned by the window
    QPointer<TformDBcontent> content_;   // owned by the window
    std::unique_ptr<TSaveFileChooser> files_;
    std::unique_ptr<DatabaseModeController> mode_;
    std::unique_ptr<DatabaseRecordsController> records_;
    std::unique_ptr<EmailListExporter> exporter_;
    QPointer<TformDBMsgGeneral> general_;    // owned by the window
    QPointer<TformReplyTags> tags_;          // owned by the window
    QPointer<TformDBMsgReview> editorWindow_; // owned by the window
    QPointer<TProgressForm> progress_;       // owned by the window
    std::unique_ptr<TFileChooser> openFiles_;
    std::unique_ptr<MessageEditorModel> model_;
    std::unique_ptr<DatabaseMessageEditor> editor_;
    std::unique_ptr<BulkMessageController> bulk_;
};

// Puts database mode into the window and binds its commands.
[[nodiscard]] std::unique_ptr<DatabasePages> InstallDatabasePages(TfrmMain& window, const MailAgentPlatform& agents);

} // namespace velmora
