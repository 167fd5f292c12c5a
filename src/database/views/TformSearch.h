#pragma once
// The search dialog "SEARCH CRITERIA": four search modes, "avoid e-mail duplication" and one page
// of criteria per mode. "OK" refuses bad criteria and stays open; "Cancel", the close picture and
// Escape give "cancel".

#include "database/DatabasePorts.h"

#include "shell/widgets/ResultDialog.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace velmora {

class MessageBoxPort;

class TformSearch : public ResultDialog, public SearchDialogPort {
    Q_OBJECT
public:
    TformSearch(QWidget* mainWindow, MessageBoxPort& messages);

    [[nodiscard]] std::optional<SearchCriteria> RunSearchDialog(const SearchCriteria& initial,
                                                                qsizetype recordCount) override;

    // Resets the controls and places the dialog without showing it.
    void Prepare(const SearchCriteria& initial, qsizetype recordCount);
    // The criteria the controls hold.
    [[nodiscard]] SearchCriteria Criteria() const;
    // The mode keyword: "all-records", "time", "quantities", "email".
    [[nodiscard]] QString ModeKeyword() const;

    [[nodiscard]] QRadioButton* ModeButton(SearchMode mode) const;
    [[nodiscard]] QCheckBox* Duplication() const { return duplication_; }
    [[nodiscard]] QDateTimeEdit* FromPicker() const { return from_; }
    [[nodiscard]] QDateTimeEdit* UntilPicker() const { return until_; }
    [[nodiscard]] QSpinBox* StartBox() const { return start_; }
    [[nodiscard]] QSpinBox* EndBox() const { return end_; }
    [[nodiscard]] QLineEdit* EmailBox() const { return email_; }
    [[nodiscard]] QLineEdit* IdBox() const { return id_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }

private:
    QWidget* BuildModes();
    QWidget* BuildCriteria();
    QWidget* BuildTimePage();
    QWidget* BuildPositionPage();
    QWidget* BuildEmailPage();
    // Shows the mode's criteria page and highlights its caption; run whenever a mode's button
    // becomes checked, however that happened.
    void ChooseMode(SearchMode mode);
    void Confirm();

    QWidget* mainWindow_;
    MessageBoxPort& messages_;
    SearchMode mode_ = SearchMode::AllRecords;
    bool choosing_ = false; // ChooseMode is setting the buttons itself
    QList<QRadioButton*> modes_;
    QCheckBox* duplication_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* until_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* end_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* id_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace velmora
