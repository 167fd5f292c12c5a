#pragma once
// Database mode put into the main window: the page of found records (pgWorkArea10), the search
// dialog, the record window, the file-save dialog, and the controllers of its commands.
//
// Whoever builds the main window keeps the result for as long as the window lives; the window and
// the mail agent platform must outlive it.

#include "database/TDatabasePage.h"
#include "database/TformDBcontent.h"
#include "database/TformSearch.h"

#include <QPointer>

#include <memory>

namespace velmora {

class DatabaseModeController;
class DatabaseRecordsController;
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

    [[nodiscard]] DatabaseModeController& Mode() { return *mode_; }
    [[nodiscard]] TDatabasePage& Page() { return *page_; }
    [[nodiscard]] TformSearch& SearchDialog() { return *search_; }
    [[nodiscard]] TformDBcontent& RecordWindow() { return *content_; }

private:
    void BuildPage(TfrmMain& window);
    void AddCsvMenuItems(TfrmMain& window);

    QPointer<TDatabasePage> page_;       // owned by pgWorkArea10
    QPointer<TformSearch> search_;       // owned by the window
    QPointer<TformDBcontent> content_;   // owned by the window
    std::unique_ptr<TSaveFileChooser> files_;
    std::unique_ptr<DatabaseModeController> mode_;
    std::unique_ptr<DatabaseRecordsController> records_;
    std::unique_ptr<EmailListExporter> exporter_;
};

// Puts database mode into the window and binds its commands.
[[nodiscard]] std::unique_ptr<DatabasePages> InstallDatabasePages(TfrmMain& window, const MailAgentPlatform& agents);

} // namespace velmora
