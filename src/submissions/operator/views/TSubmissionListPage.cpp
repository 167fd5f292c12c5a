/*
 * Hosts the submission table over a SubmissionListModel, with an e-mail strip below it. View
 * events become the page's signals: selection becomes rowChosen (a row, or -1), double-click and
 * Enter become rowDoubleClicked, and the button becomes correctEmailClicked. ShowSubmissionRows
 * and SelectSubmissionRow set selecting_ while they change the model or the selection, so
 * program-made changes are not reported as a user choice. The e-mail column is refitted after each
 * reload and each viewport resize.
 */
#include "submissions/operator/views/TSubmissionListPage.h"

#include "shell/widgets/CheckBoxRowDelegate.h"
#include "submissions/operator/views/SubmissionListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr int EmailColumnWidth = 200;

} // namespace

TSubmissionListPage::TSubmissionListPage(const QIcon& withoutReply, const QIcon& replied, const QIcon& correct,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pgSubmList"));
    model_ = new SubmissionListModel(withoutReply, replied, this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("lvSubmList_List"));
    list_->setAccessibleName(QStringLiteral("Submitted forms"));
    list_->setModel(model_);
    list_->setItemDelegate(new CheckBoxRowDelegate(list_));
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell is edited in place; from the keyboard, Space toggles a check box through
    // ToggleCheck.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    // Tab leaves the list for the e-mail strip and the links instead of walking its cells.
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->hide();
    // Fixed rows of font height plus 6 pixels (a 13-pixel font gives 19-pixel rows) need no
    // per-row measurement, even for long lists.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    // The name column stretches to fill whatever width the e-mail column leaves.
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->resizeSection(0, EmailColumnWidth);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection model exists only once setModel has run, so this connection must follow it.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSubmissionListPage::ReportSelection);
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    // The table itself receives the key presses, while its viewport receives the resizes.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this); // a wider or narrower list fits the e-mail column again

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(list_, 1);
    layout->addWidget(BuildEmailStrip(correct));
}

QWidget* TSubmissionListPage::BuildEmailStrip(const QIcon& correct)
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("panSubmList_Email"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("E-mail :"), strip);
    email_ = new QLineEdit(strip);
    email_->setObjectName(QStringLiteral("txtSubmList_Email"));
    email_->setAccessibleName(QStringLiteral("E-mail"));
    email_->setReadOnly(true);
    label->setBuddy(email_);
    correct_ = new QToolButton(strip);
    correct_->setObjectName(QStringLiteral("imageSubmList_EmailUpdate"));
    correct_->setIcon(correct);
    correct_->setToolTip(QStringLiteral("Correct e-mail"));
    correct_->setAccessibleName(QStringLiteral("Correct e-mail"));
    correct_->setAutoRaise(true);
    connect(correct_, &QToolButton::clicked, this, &TSubmissionListPage::correctEmailClicked);
    row->addWidget(label);
    row->addWidget(email_, 1);
    row->addWidget(correct_);
    return strip;
}

bool TSubmissionListPage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the current row opens it as a double-click does, so a form is reachable by keyboard;
    // Space sets or clears its check box from either column.
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        FitEmailColumn();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        const QModelIndex current = list_->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            emit rowDoubleClicked(current.row());
            // Returning true consumes the key, so the table does not also act on it. Space with
            // any modifier falls through to the default handling.
            return true;
        }
        if (key == Qt::Key_Space && press->modifiers() == Qt::NoModifier && current.isValid()) {
            ToggleCheck(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSubmissionListPage::ToggleCheck(int row)
{
    const QModelIndex box = model_->index(row, 0);
    // A state that is missing or not Checked reads as unchecked, so the toggle then sets the box.
    const bool checked = model_->data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TSubmissionListPage::ReportSelection()
{
    if (selecting_)
        return;
    // With single row selection there is at most one selected row. An empty selection is reported
    // as -1.
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    emit rowChosen(rows.isEmpty() ? -1 : rows.first().row());
}

void TSubmissionListPage::ShowSubmissionRows(OperatorState& state)
{
    // The model reset must not be reported as a user choice, hence the guard around it.
    selecting_ = true;
    model_->SetRows(&state);
    selecting_ = false;
    // The fit follows the reload because the needed width depends on the new rows.
    FitEmailColumn();
}

// The e-mail column is 200 pixels wide, wider when the addresses on screen need more room (at
// most half of the list), so a long address is not cut off behind the check box and the icon.
// Only the rows in view are measured.
void TSubmissionListPage::FitEmailColumn()
{
    // With a viewport 800 pixels wide, a need of 150 gives 200, 350 gives 350, and 500 is capped
    // at 400. With a viewport 300 wide, the cap is max(200, 150), so the column stays at 200. The
    // cast reaches the public base version of sizeHintForColumn.
    const int needed = model_->rowCount() > 0 ? static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(0) : 0;
    const int widest = std::max(EmailColumnWidth, list_->viewport()->width() / 2);
    list_->horizontalHeader()->resizeSection(0, std::clamp(needed, EmailColumnWidth, widest));
}

void TSubmissionListPage::ChecksChanged()
{
    // Passes through to the model, which repaints every check box in one signal.
    model_->ChecksChanged();
}

void TSubmissionListPage::SelectSubmissionRow(int row)
{
    selecting_ = true;
    // Any row outside the list, -1 included, clears the selection; selecting_ keeps the change
    // from being reported.
    if (row < 0 || row >= model_->rowCount()) {
        list_->selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(row, 0);
        // The row becomes current and wholly selected, replacing any earlier selection, and is
        // then scrolled into view.
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list_->scrollTo(index);
    }
    selecting_ = false;
}

void TSubmissionListPage::SetListEmail(const QString& email)
{
    email_->setText(email);
    email_->setCursorPosition(0);
}

QString TSubmissionListPage::ListEmail() const
{
    return email_->text();
}

void TSubmissionListPage::FocusSubmissionList()
{
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
