// The windows of database mode on their own: the search dialog's modes, ranges and refusals, the
// record window's plain text in its colours, the fixed tag chooser, and the found-records list
// writing its check boxes into the state.
#include "shell/ShellTestDoubles.h"

#include "database/DatabaseState.h"
#include "database/DatabaseTexts.h"
#include "database/FoundRecordsModel.h"
#include "database/views/DatabasePages.h"
#include "database/views/TDatabasePage.h"
#include "database/views/TformDBcontent.h"
#include "database/views/TformSearch.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST(DatabaseWidgets, SearchDialogShowsTheChosenModeAndRefusesBadCriteria)
{
    ScriptedMessages messages;
    TformSearch dialog(nullptr, messages);
    SearchCriteria initial;
    initial.from = initial.until = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
    dialog.Prepare(initial, 40);
    dialog.show();
    const QSize firstSize = dialog.size();
    dialog.hide();
    auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("pgSearchCriteria"));
    EXPECT_TRUE(pages->isHidden());
    EXPECT_TRUE(dialog.Duplication()->isChecked());
    EXPECT_EQ(dialog.EndBox()->maximum(), 40); // the position boxes reach the last record
    EXPECT_EQ(dialog.EndBox()->value(), 40);   // 100 does not fit: the last record
    EXPECT_EQ(dialog.ModeKeyword(), "all-records");

    dialog.ModeButton(SearchMode::Quantities)->click();
    EXPECT_EQ(dialog.ModeKeyword(), "quantities");
    EXPECT_FALSE(pages->isHidden());
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(dialog.ModeButton(SearchMode::Quantities)->styleSheet(), "color: maroon;");
    EXPECT_EQ(dialog.ModeButton(SearchMode::AllRecords)->styleSheet(), "color: grey;");
    dialog.StartBox()->setValue(30);
    dialog.EndBox()->setValue(20);
    dialog.OkButton()->click();
    dialog.ModeButton(SearchMode::Email)->click();
    dialog.EmailBox()->setText(QStringLiteral("   "));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Result(), "cancel");
    ASSERT_EQ(messages.calls.size(), 2);
    EXPECT_EQ(messages.calls[0].text, DatabaseTexts::BadPositions);
    EXPECT_EQ(messages.calls[1].text, DatabaseTexts::NoEmailOrId);
    EXPECT_EQ(messages.calls[1].kind, "mistake");

    // The time mode sets both pickers to now; OK then closes with the criteria.
    dialog.ModeButton(SearchMode::Time)->click();
    EXPECT_EQ(dialog.FromPicker()->date(), QDate::currentDate());
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OkButton()->click(); });
    dialog.exec();
    EXPECT_EQ(dialog.Result(), "ok");
    EXPECT_EQ(dialog.Criteria().mode, SearchMode::Time);

    // Opened again: "all records" at the dialog's first size, the keyboard on the chosen mode, so
    // the arrow keys move the choice.
    dialog.ModeButton(SearchMode::Time)->setFocus();
    dialog.Prepare(initial, 40);
    EXPECT_EQ(dialog.focusWidget(), dialog.ModeButton(SearchMode::AllRecords));
    dialog.show();
    EXPECT_EQ(dialog.size(), firstSize);
}

// However a mode's button becomes checked (the arrow keys, an assistive tool's toggle action,
// the program), the dialog shows that mode's criteria, highlights it and reads it back.
TEST(DatabaseWidgets, SearchDialogFollowsTheCheckedModeHoweverItWasChosen)
{
    ScriptedMessages messages;
    TformSearch dialog(nullptr, messages);
    SearchCriteria initial;
    initial.from = initial.until = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
    dialog.Prepare(initial, 40);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("pgSearchCriteria"));
    const auto expectMode = [&](SearchMode mode, const char* keyword) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(dialog.ModeKeyword(), keyword);
        EXPECT_EQ(pages->isHidden(), mode == SearchMode::AllRecords);
        EXPECT_EQ(pages->currentIndex(), static_cast<int>(mode));
        EXPECT_EQ(dialog.ModeButton(mode)->styleSheet(), "color: maroon;");
        EXPECT_EQ(dialog.Criteria().mode, mode);
        for (const SearchMode other : {SearchMode::AllRecords, SearchMode::Time, SearchMode::Quantities, SearchMode::Email}) {
            if (other != mode) {
                EXPECT_EQ(dialog.ModeButton(other)->styleSheet(), "color: grey;");
            }
        }
    };
    ASSERT_EQ(QApplication::focusWidget(), dialog.ModeButton(SearchMode::AllRecords));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(dialog.ModeButton(SearchMode::Time)->isChecked());
    expectMode(SearchMode::Time, "time");
    EXPECT_EQ(dialog.FromPicker()->date(), QDate::currentDate()); // the time mode starts at now

    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(dialog.ModeButton(SearchMode::Email));
    ASSERT_TRUE(radio && radio->actionInterface());
    const QStringList actions = radio->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    radio->actionInterface()->doAction(actions.first());
    ASSERT_TRUE(dialog.ModeButton(SearchMode::Email)->isChecked());
    expectMode(SearchMode::Email, "email");

    dialog.ModeButton(SearchMode::AllRecords)->setChecked(true);
    expectMode(SearchMode::AllRecords, "all-records");
    dialog.hide();
}

TEST(DatabaseWidgets, RecordWindowWritesValuesAsPlainTextInTheirColours)
{
    TformDBcontent window(nullptr);
    window.Fill({{QStringLiteral("City"), QStringLiteral("<b>Oslo</b>"), RecordPieceStyle::Field},
                 {QStringLiteral("Record ID"), QStringLiteral("r1"), RecordPieceStyle::Other}});
    QTextEdit* box = window.TextBox();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->toPlainText(), "City : <b>Oslo</b>\nRecord ID : r1\n");
    const auto formatAt = [box](int position) {
        QTextCursor cursor(box->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(62, 62, 62));
    EXPECT_EQ(formatAt(8).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(8).foreground().color(), QColor(0, 32, 117));
    EXPECT_EQ(formatAt(20).foreground().color(), QColor(128, 128, 128));
}

TEST(DatabaseWidgets, TagChooserOffersTwoFixedRowsAndKeepsTheChoice)
{
    ScriptedMessages messages;
    TformReplyTags chooser(nullptr, messages, DatabasePages::MessageTagSetup());
    QTreeWidget* list = chooser.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "<!=email>");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Name");
    QPushButton* ok = chooser.findChild<QPushButton*>(QStringLiteral("btControl_OK"));
    QTimer::singleShot(0, &chooser, [&] {
        ok->click(); // nothing chosen yet: refused, the chooser stays open
        list->setCurrentItem(list->topLevelItem(1));
        ok->click();
    });
    EXPECT_EQ(chooser.ChooseTag({}), "<!=name>");
    EXPECT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].text, DatabaseTexts::NoTagChosen);
    QTimer::singleShot(0, &chooser, [ok] { ok->click(); }); // the choice stays for the next use
    EXPECT_EQ(chooser.ChooseTag({}), "<!=name>");
    // Chosen from within the editor, the chooser stands over the editor, then goes back to its owner.
    QWidget owner;
    chooser.setParent(&owner, chooser.windowFlags());
    QDialog editor;
    QWidget* shownOver = nullptr;
    QTimer::singleShot(0, &editor, [&] {
        QTimer::singleShot(0, &chooser, [&] {
            shownOver = chooser.parentWidget();
            ok->click();
        });
        (void)chooser.ChooseTag({});
        editor.accept();
    });
    editor.exec();
    EXPECT_EQ(shownOver, &editor);
    EXPECT_EQ(chooser.parentWidget(), &owner);
    chooser.setParent(nullptr, chooser.windowFlags());
    QTimer::singleShot(0, &chooser, [&chooser] { chooser.reject(); });
    EXPECT_EQ(chooser.ChooseTag({}), "");
}

TEST(DatabaseWidgets, FoundRecordsListShowsRowsAndWritesChecks)
{
    DatabaseState state;
    state.ResultList = RecordLines(QByteArray("r1\x03\x03" "a@x.org\x03" "Ann\x03" "5/1/2024\x03\r\nbroken\r\n"));
    state.Checked.assign(2, 0);
    TDatabasePage page;
    page.ShowResults(state);
    FoundRecordsModel* model = page.Model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Submitter e-mail");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Submitter name");
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "a@x.org");
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "Ann");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), ""); // a malformed line
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(state.Checked, (std::vector<char>{0, 1}));
    EXPECT_EQ(page.SelectedRow(), -1);
    page.List()->setCurrentIndex(model->index(1, 1));
    EXPECT_EQ(page.SelectedRow(), 1);
    EXPECT_EQ(page.List()->horizontalHeader()->sectionSize(0), 200);
    // Space sets and clears the check box of the current row, also from the name column.
    for (const std::vector<char>& expected : {std::vector<char>{0, 0}, std::vector<char>{0, 1}}) {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(page.List(), &space);
        EXPECT_EQ(state.Checked, expected);
    }
    // The check mark of the selected row stays dark on the highlight, as on every other row.
    page.resize(600, 200);
    page.show();
    const QModelIndex box = model->index(1, 0);
    page.List()->selectionModel()->select(box, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage shot = page.List()->viewport()->grab().toImage();
    const QRect cell = page.List()->visualRect(box);
    int darkest = 255;
    for (int x = cell.left(); x < cell.left() + cell.height(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    }
    EXPECT_LT(darkest, 60) << "the check mark of the selected row cannot be seen";
    // A long address widens its column instead of being cut off, up to half of the list.
    DatabaseState wide;
    wide.ResultList = RecordLines(QByteArray("r1\x03\x03" "a.rather.long.address.of.a.visitor@mail.example.org\x03" "Ann\x03"
                                             "5/1/2024\x03\r\n"));
    wide.Checked.assign(1, 0);
    page.resize(900, 300);
    page.show();
    page.ShowResults(wide);
    const int width = page.List()->horizontalHeader()->sectionSize(0);
    EXPECT_GT(width, 200);
    EXPECT_GE(width, static_cast<QAbstractItemView*>(page.List())->sizeHintForColumn(0));
    EXPECT_LE(width, page.List()->viewport()->width() / 2);
}

} // namespace
} // namespace velmora::test
