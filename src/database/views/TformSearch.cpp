/*
 * The search criteria dialog: four exclusive mode buttons with an "avoid e-mail duplication" box,
 * over a stacked widget with one criteria page per mode. The page for all records is empty. Any
 * checked mode button leads to ChooseMode, which sets the buttons, colours the captions, switches
 * and shows or hides the page, and resizes the dialog. choosing_ stops the buttons that ChooseMode
 * checks itself from calling it again. RunSearchDialog runs Prepare and then the dialog, and
 * returns Criteria only on OK. OK goes through Confirm, which shows any refusal from
 * SearchDialogRules and keeps the dialog open.
 */
#include "database/views/TformSearch.h"

#include "database/DatabaseTexts.h"
#include "database/SearchDialogRules.h"
#include "shell/widgets/DialogFrame.h"
#include "foundation/MessageBoxPort.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The buttons, the pages and this array are built in the same order. ChooseMode and ModeButton use
// static_cast<int>(mode) as a list index, so position i here must hold the mode whose integer
// value is i.
constexpr SearchMode Modes[] = {SearchMode::AllRecords, SearchMode::Time, SearchMode::Quantities, SearchMode::Email};

// Adds "caption" with its control to a criteria page; the control is named by the caption.
template <class Control>
Control* AddCriterion(QFormLayout* form, const QString& caption, const QString& objectName, Control* control)
{
    control->setObjectName(objectName);
    // Captions end in " : ". chopped(2) drops ": " and trimmed drops the space left over, so
    // "Starting date : " becomes "Starting date".
    control->setAccessibleName(caption.chopped(2).trimmed());
    auto* label = new QLabel(caption);
    // The buddy ties the label to the control it names.
    label->setBuddy(control);
    form->addRow(label, control);
    return control;
}

QDateTimeEdit* NewPicker()
{
    auto* picker = new QDateTimeEdit;
    picker->setCalendarPopup(true);
    // Month and day are shown without leading zeros, followed by the full year.
    picker->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    return picker;
}

} // namespace

TformSearch::TformSearch(QWidget* mainWindow, MessageBoxPort& messages)
    : ResultDialog(mainWindow, {}, QStringLiteral("TformSearch"), QStringLiteral("SEARCH CRITERIA")),
      mainWindow_(mainWindow), messages_(messages)
{
    QVBoxLayout* layout = MakeStripDialogLayout(*this);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(BuildModes());
    body->addWidget(BuildCriteria());
    layout->addLayout(body);
    const DialogButtonBar bar = MakeDialogButtonBar(*this, QMargins(12, 4, 12, 0));
    // Only OK is wired here; the cancel button is kept so it can be reached through CancelButton.
    cancel_ = bar.cancel;
    ok_ = bar.ok;
    connect(ok_, &QPushButton::clicked, this, &TformSearch::Confirm);
    layout->addWidget(bar.bar);
    // The dialog always takes the size of what it shows: it shrinks again when a mode without
    // criteria is chosen, also between two openings.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TformSearch::BuildModes()
{
    auto* group = new QGroupBox(QStringLiteral("Select :"));
    group->setObjectName(QStringLiteral("grpSearchMode"));
    group->setMinimumWidth(356);
    auto* column = new QVBoxLayout(group);
    // A QButtonGroup is exclusive by default, so checking one mode unchecks the others.
    auto* exclusive = new QButtonGroup(group);
    const QList<std::pair<const char*, const char*>> captions{
        {"all records", "radioMode_All"},
        {"records within time interval", "radioMode_Time"},
        {"records based on their position number", "radioMode_Quant"},
        {"records by e-mail or record ID", "radioMode_Email"}};
    // Index i picks both the caption and Modes[i], so the captions and Modes must stay the same
    // length and in the same order.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(captions[i].first));
        radio->setObjectName(QString::fromLatin1(captions[i].second));
        exclusive->addButton(radio);
        column->addWidget(radio);
        modes_.append(radio);
        const SearchMode mode = Modes[i];
        // toggled, not clicked: the arrow keys, an assistive tool's press and a click all check
        // the button, and each of them must show the mode's criteria.
        connect(radio, &QRadioButton::toggled, this, [this, mode](bool checked) {
            // Unchecking is ignored, and so is a check that ChooseMode makes itself. Without the
            // second test, its setChecked calls would run ChooseMode again.
            if (checked && !choosing_)
                ChooseMode(mode);
        });
    }
    duplication_ = new QCheckBox(QStringLiteral("avoid e-mail duplication"));
    duplication_->setObjectName(QStringLiteral("cbControl_Duplication"));
    column->addSpacing(4);
    column->addWidget(duplication_);
    return group;
}

QWidget* TformSearch::BuildCriteria()
{
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("pgSearchCriteria"));
    // Page 0 is an empty widget for all records, so each page index matches its mode's integer
    // value.
    pages_->addWidget(new QWidget);
    pages_->addWidget(BuildTimePage());
    pages_->addWidget(BuildPositionPage());
    pages_->addWidget(BuildEmailPage());
    return pages_;
}

QWidget* TformSearch::BuildTimePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    from_ = AddCriterion(form, QStringLiteral("Starting date : "), QStringLiteral("dateSearchTime_From"), NewPicker());
    until_ = AddCriterion(form, QStringLiteral("End date : "), QStringLiteral("dateSearchTime_Until"), NewPicker());
    return page;
}

QWidget* TformSearch::BuildPositionPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    start_ = AddCriterion(form, QStringLiteral("Starting position : "), QStringLiteral("posSearchQuant_Start"), new QSpinBox);
    end_ = AddCriterion(form, QStringLiteral("End position : "), QStringLiteral("posSearchQuant_End"), new QSpinBox);
    return page;
}

QWidget* TformSearch::BuildEmailPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    email_ = AddCriterion(form, QStringLiteral("E-mail : "), QStringLiteral("txtSearchEmail_Email"), new QLineEdit);
    id_ = AddCriterion(form, QStringLiteral("Record ID : "), QStringLiteral("txtSearchEmail_ID"), new QLineEdit);
    return page;
}

void TformSearch::ChooseMode(SearchMode mode)
{
    // choosing_ is true for the whole call and goes back to its previous value on return.
    const QScopedValueRollback<bool> choosing(choosing_, true);
    mode_ = mode;
    const int chosen = static_cast<int>(mode);
    for (int i = 0; i < modes_.size(); ++i) {
        // Setting the check here emits toggled; choosing_ keeps that emission from reaching
        // ChooseMode.
        modes_[i]->setChecked(i == chosen);
        // The chosen caption is shown in maroon and the others in grey.
        modes_[i]->setStyleSheet(i == chosen ? QStringLiteral("color: maroon;") : QStringLiteral("color: grey;"));
    }
    pages_->setCurrentIndex(chosen);
    // For all records the whole page area is hidden. With the fixed-size layout the dialog shrinks
    // to the mode buttons.
    pages_->setVisible(mode != SearchMode::AllRecords);
    // Each choice of Time resets both pickers to the current time, including a user's switch back
    // to Time.
    if (mode == SearchMode::Time) {
        from_->setDateTime(QDateTime::currentDateTime());
        until_->setDateTime(QDateTime::currentDateTime());
    }
    // The dialog is resized after the page changes, so its size follows the new content at once.
    adjustSize();
}

void TformSearch::Prepare(const SearchCriteria& initial, qsizetype recordCount)
{
    ResetResult();
    ChooseMode(initial.mode);
    duplication_->setChecked(initial.avoidDuplicates);
    // These dates come after ChooseMode, so they replace the current time that ChooseMode set for
    // Time mode.
    from_->setDateTime(initial.from);
    until_->setDateTime(initial.until);
    // The spin boxes take int and need a range of at least 1. The count is clamped to between 1
    // and the largest int: 0 records gives 1..1, and 5 records gives 1..5.
    const int last = static_cast<int>(std::clamp<qsizetype>(recordCount, 1, std::numeric_limits<int>::max()));
    start_->setRange(1, last);
    end_->setRange(1, last);
    // The ranges are set before the values, so QSpinBox clamps each value to the new range. A
    // start of 9 with 5 records shows 5.
    start_->setValue(initial.startPosition);
    end_->setValue(initial.endPosition);
    email_->setText(initial.email);
    id_->setText(initial.recordId);
    // The keyboard starts on the chosen mode, where the arrow keys move the choice.
    ModeButton(initial.mode)->setFocus(Qt::OtherFocusReason);
    if (mainWindow_)
        move(mainWindow_->frameGeometry().topLeft() + QPoint(5, 5));
}

std::optional<SearchCriteria> TformSearch::RunSearchDialog(const SearchCriteria& initial, qsizetype recordCount)
{
    Prepare(initial, recordCount);
    if (!ExecForOk())
        return std::nullopt;
    return Criteria();
}

SearchCriteria TformSearch::Criteria() const
{
    // Every control is read, whatever the mode. Which fields matter is left to SearchDialogRules
    // and to the caller.
    SearchCriteria c;
    c.mode = mode_;
    c.avoidDuplicates = duplication_->isChecked();
    c.from = from_->dateTime();
    c.until = until_->dateTime();
    c.startPosition = start_->value();
    c.endPosition = end_->value();
    c.email = email_->text();
    c.recordId = id_->text();
    return c;
}

QString TformSearch::ModeKeyword() const
{
    return SearchModeKeyword(mode_);
}

QRadioButton* TformSearch::ModeButton(SearchMode mode) const
{
    // at() needs the mode's integer value to be a valid index into the four buttons.
    return modes_.at(static_cast<int>(mode));
}

void TformSearch::Confirm()
{
    // An empty refusal means the criteria pass. Any other text is shown to the user, and the
    // return keeps the dialog open.
    const QString refusal = SearchDialogRules::Refusal(Criteria());
    if (!refusal.isEmpty()) {
        (void)messages_.GetAnswer(DatabaseTexts::Mistake, DatabaseTexts::Restricted, refusal);
        return;
    }
    accept();
}

} // namespace velmora
