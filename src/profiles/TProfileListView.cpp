/*
 * Configures an existing tree widget as a flat, single-selection, read-only two-column profile
 * list and fills it from profile rows. The constructor applies the grid style and the columns, and
 * forwards each selection change as rowClicked carrying the selected row. ShowProfileRows rebuilds
 * all rows while signals are blocked, so a refill is not reported as a click. Selecting, reading
 * the selection and focusing pass through to the shared list-row helpers.
 */
#include "profiles/TProfileListView.h"

#include "profiles/ListGridStyle.h"
#include "shell/core/ShellPicture.h"
#include "shell/widgets/TImageList.h"
#include "shell/widgets/ListRows.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace velmora {

TProfileListView::TProfileListView(QTreeWidget* list, const TImageList& pictures, QObject* parent)
    : QObject(parent), list_(list), pictures_(pictures)
{
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAlternatingRowColors(false);
    list_->setStyleSheet(ListGridStyle::Sheet());
    list_->setFocusPolicy(Qt::StrongFocus);
    SetUpColumns();
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { emit rowClicked(SelectedProfileRow()); });
}

void TProfileListView::SetUpColumns()
{
    list_->setHeaderLabels({QStringLiteral("Profile name"), QStringLiteral("Profile ID")});
    QHeaderView* header = list_->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    // The name column stretches to fill the width, while the ID column stays at 100 pixels.
    header->resizeSection(1, 100);
}

void TProfileListView::ShowProfileRows(const QList<ProfileListRow>& rows)
{
    // The blocker lasts to the end of the method, so clearing the old selection and adding rows
    // never emits itemSelectionChanged and never reaches rowClicked.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // The columns are set again after clearing, so each refill starts with the same captions and
    // widths.
    SetUpColumns();
    for (const ProfileListRow& row : rows) {
        auto* item = new QTreeWidgetItem(list_, {row.name, row.id});
        item->setIcon(0, pictures_.Icon(row.picture));
        if (row.picture == ShellPicture::PrimaryProfile) {
            // The primary profile stands out even where the theme's two pictures look alike.
            QFont font = list_->font();
            font.setBold(true);
            item->setFont(0, font);
        }
    }
}

void TProfileListView::SelectProfileRow(int row)
{
    SelectListRow(*list_, row);
}

int TProfileListView::SelectedProfileRow() const
{
    return SelectedListRow(*list_);
}

void TProfileListView::FocusProfileList()
{
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
