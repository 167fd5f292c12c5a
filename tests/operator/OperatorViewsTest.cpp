// The operator windows on their own: the list model and page (check boxes, icons, selection
// signals), the form view (styles, colours, values as plain text), the e-mail dialog (blank box
// refused, dialog stays open) and the loading window.
#include "foundation/RecordCodec.h"
#include "shell/ShellTestDoubles.h"
#include "submissions/operator/FormContent.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/views/SubmissionListModel.h"
#include "submissions/operator/views/TFormContentPage.h"
#include "submissions/operator/views/TSubmissionListPage.h"
#include "submissions/operator/views/TformChangeEmail.h"
#include "submissions/operator/views/TformLoading.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QHeaderView>
#include <QTimer>

#include <gtest/gtest.h>

namespace velmora::test {
namespace operator_views_test {

QIcon Swatch(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Shows rows on the page as the operator controller does: one waiting form per row and one
// cleared check box per row, kept in the state.
void Show(TSubmissionListPage& page, OperatorState& op, const QList<SubmissionRow>& rows)
{
    LineList lines;
    for (const SubmissionRow& row : rows) {
        RMailUnitIn form;
        form.Id = QStringLiteral("<%1>").arg(lines.size());
        form.Email = row.email;
        form.Name = row.name;
        form.Replied = row.replied ? QStringLiteral("yes") : QStringLiteral("no");
        lines.append(EncodeRecord(form));
    }
    op.SubmissionList = lines;
    op.Checked.assign(static_cast<size_t>(rows.size()), 0);
    page.ShowSubmissionRows(op);
}

QList<int> ShownChecks(const SubmissionListModel& model)
{
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

// The e-mail column fits the addresses in view: 200 px at least, half the list at most.
TEST(SubmissionListPage, EmailColumnFitsALongAddressWithinHalfTheList)
{
    TSubmissionListPage page(Swatch(Qt::blue), Swatch(Qt::green), Swatch(Qt::red));
    OperatorState op;
    QHeaderView* header = page.List()->horizontalHeader();
    const QString longAddress = QStringLiteral("a.very.long.mailbox.name.for.testing@subdomain.example.org");
    const QString sixty = QStringLiteral("ab") + longAddress;
    ASSERT_EQ(sixty.size(), 60);
    page.resize(1400, 400);
    page.show();
    Show(page, op, {{QStringLiteral("a@x.org"), QStringLiteral("A"), false}});
    EXPECT_EQ(header->sectionSize(0), 200);
    Show(page, op, {{sixty, QStringLiteral("Long"), false}, {QStringLiteral("b@x.org"), QStringLiteral("B"), true}});
    const int textWidth = page.List()->fontMetrics().horizontalAdvance(sixty);
    EXPECT_GT(header->sectionSize(0), textWidth);
    EXPECT_LE(header->sectionSize(0), page.List()->viewport()->width() / 2);
    // A narrow list: half of it is the most the address column takes.
    page.resize(500, 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(0) <= std::max(200, page.List()->viewport()->width() / 2); }));
    EXPECT_EQ(header->sectionSize(0), std::max(200, page.List()->viewport()->width() / 2));
}

TEST(SubmissionListPage, RowsCheckBoxesIconsAndSelectionSignals)
{
    const QIcon plain = Swatch(Qt::blue);
    const QIcon replied = Swatch(Qt::green);
    TSubmissionListPage page(plain, replied, Swatch(Qt::red));
    OperatorState op;
    QSignalSpy chosen(&page, &TSubmissionListPage::rowChosen);
    Show(page, op, {{QStringLiteral("a@x.org"), QStringLiteral("<b>A</b>"), false},
                             {QStringLiteral("b@x.org"), QStringLiteral("B"), true}});
    SubmissionListModel& model = *page.Model();

    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("E-mail"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name of submitter"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("<b>A</b>"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().cacheKey(), plain.cacheKey());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().cacheKey(), replied.cacheKey());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));

    // A click writes the state; checks set or cleared in the state show once the page is told.
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(op.CheckedRows(), QList<int>{1});
    EXPECT_EQ(ShownChecks(model), QList<int>{1});
    QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
    op.Checked.assign(2, 1);
    page.ChecksChanged();
    ASSERT_EQ(redrawn.size(), 1);
    EXPECT_EQ(redrawn.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(redrawn.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(ShownChecks(model), QList<int>({0, 1}));
    op.Checked.assign(2, 0);
    page.ChecksChanged();
    EXPECT_TRUE(ShownChecks(model).isEmpty());

    page.SelectSubmissionRow(1); // chosen by a command: no signal back
    EXPECT_TRUE(chosen.isEmpty());
    page.List()->selectRow(0); // chosen by the user
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 0);
    page.resize(400, 300);
    page.show();
    QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, QPoint(20, page.List()->viewport()->height() - 5));
    ASSERT_EQ(chosen.size(), 1); // a click below the rows leaves nothing chosen
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), -1);

    // Enter opens the current row like a double-click; with no current row it opens nothing.
    QSignalSpy opened(&page, &TSubmissionListPage::rowDoubleClicked);
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.List()->setFocus();
    page.List()->setCurrentIndex(QModelIndex());
    QTest::keyClick(page.List(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    page.List()->setCurrentIndex(page.Model()->index(1, 1));
    chosen.clear(); // the user moved to row 1; checked above
    QTest::keyClick(page.List(), Qt::Key_Enter);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.takeFirst().at(0).toInt(), 1);
    // Tab leaves the list for the e-mail strip, keeping the current row.
    QTest::keyClick(page.List(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page.findChild<QLineEdit*>(QStringLiteral("txtSubmList_Email")));
    EXPECT_TRUE(chosen.isEmpty());

    op.Checked.assign(2, 1);
    Show(page, op, {{QStringLiteral("c@x.org"), QStringLiteral("C"), false}});
    EXPECT_TRUE(ShownChecks(model).isEmpty());
    EXPECT_TRUE(chosen.isEmpty());
}

// Space sets and clears the current row's check box from either column; a checked row keeps its
// tick on the highlight when selected; checks set in the state after a rebuild join the ones
// already set.
TEST(SubmissionListPage, SpaceTogglesTheCurrentRowAndTheSelectedRowShowsItsTick)
{
    TSubmissionListPage page(Swatch(Qt::white), Swatch(Qt::white), Swatch(Qt::red));
    OperatorState op;
    Show(page, op, {{QStringLiteral("a@x.org"), QStringLiteral("A"), false},
                             {QStringLiteral("b@x.org"), QStringLiteral("B"), true},
                             {QStringLiteral("c@x.org"), QStringLiteral("C"), false}});
    op.Checked[2] = 1;
    page.ChecksChanged();
    op.Checked[0] = 1;
    page.ChecksChanged();
    EXPECT_EQ(ShownChecks(*page.Model()), QList<int>({0, 2}));
    for (const int column : {1, 0}) {
        page.List()->setCurrentIndex(page.Model()->index(1, column));
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(page.List(), &space);
        EXPECT_EQ(op.CheckedRows(), column == 1 ? QList<int>({0, 1, 2}) : QList<int>({0, 2}));
    }
    page.SelectSubmissionRow(2);
    // Under a style sheet (one given with -stylesheet, say) the style draws the mark of a selected
    // row in the highlighted text colour, white on the white box, unless the list draws it again.
    page.setStyleSheet(QStringLiteral(
        "QTableView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    page.resize(400, 200);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.List()->setFocus();
    const QImage shot = page.List()->viewport()->grab().toImage();
    const QRect cell = page.List()->visualRect(page.Model()->index(2, 0));
    int darkest = 255;
    for (int x = cell.left(); x < cell.left() + cell.height(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    }
    EXPECT_LT(darkest, 60) << "the check mark of the selected row cannot be seen (darkest grey " << darkest << ")";
}

TEST(FormContentPage, BoldLabelsColouredValuesAndMarkupAsText)
{
    TFormContentPage page(Swatch(Qt::green), Swatch(Qt::red));
    page.ShowFormContent({{QStringLiteral("Name"), true, FormContentColour::Label},
                          {QStringLiteral(" : <b>x</b><script>\r\nline two\n"), false, FormContentColour::Value},
                          {QStringLiteral("date"), true, FormContentColour::Other},
                          {QStringLiteral(" : 3/14/2026\n"), false, FormContentColour::Other}});
    QTextDocument* document = page.Box()->document();
    EXPECT_EQ(document->toPlainText(), QStringLiteral("Name : <b>x</b><script>\nline two\ndate : 3/14/2026\n"));

    QList<std::tuple<QString, bool, QColor>> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runs.append({fragment.text(), fragment.charFormat().fontWeight() == QFont::Bold,
                         fragment.charFormat().foreground().color()});
        }
    }
    const QList<std::tuple<QString, bool, QColor>> expected{
        {QStringLiteral("Name"), true, QColor(62, 62, 62)},
        {QStringLiteral(" : <b>x</b><script>"), false, QColor(0, 32, 117)},
        {QStringLiteral("line two"), false, QColor(0, 32, 117)},
        {QStringLiteral("date"), true, QColor(128, 128, 128)},
        {QStringLiteral(" : 3/14/2026"), false, QColor(128, 128, 128)}};
    EXPECT_EQ(runs, expected);

    page.SetReplyMarkerVisible(true);
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("imageSubmReview_Email"))->isHidden());
    page.SetFormEmail(QStringLiteral("a@x.org"));
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("txtSubmAnketa_Email"))->text(), QStringLiteral("a@x.org"));
    page.ShowFormContent({});
    EXPECT_TRUE(document->isEmpty());
}

// A blank box and a text the caller's check refuses are both refused in the message box; the
// dialog stays open with the text as typed, and "OK" then closes it with the corrected text.
TEST(ChangeEmailDialog, BlankBoxAndRefusedTextKeepTheDialogOpen)
{
    ScriptedMessages messages;
    TformChangeEmail dialog(nullptr, messages);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CORRECT RECEIVER E-MAIL"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btControl_OK"));
    ASSERT_NE(ok, nullptr);
    QStringList checked;
    const ChangeEmailDialogPort::Check check = [&checked](const QString& typed) {
        checked.append(typed);
        return typed.contains(u'@') ? QString() : QStringLiteral("refused");
    };
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.EmailBox()->text(), QStringLiteral("old@x.org"));
        dialog.EmailBox()->setText(QStringLiteral("   "));
        ok->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Result(), QStringLiteral("cancel"));
        dialog.EmailBox()->setText(QStringLiteral("no good"));
        ok->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.EmailBox()->text(), QStringLiteral("no good"));
        EXPECT_EQ(dialog.Result(), QStringLiteral("cancel"));
        dialog.EmailBox()->setText(QStringLiteral(" New@X.org "));
        ok->click();
    });
    EXPECT_EQ(dialog.AskNewEmail(QStringLiteral("old@x.org"), check), std::optional<QString>(QStringLiteral(" New@X.org ")));
    EXPECT_EQ(checked, QStringList({QStringLiteral("no good"), QStringLiteral(" New@X.org ")})); // blank never reaches it
    ASSERT_EQ(messages.calls.size(), 2);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("You left the field blank. You should enter an e-mail in order to "
                                                     "complete the operation successfully."));
    EXPECT_EQ(messages.calls[1].kind, QStringLiteral("mistake"));
    EXPECT_EQ(messages.calls[1].text, QStringLiteral("refused"));
    EXPECT_EQ(dialog.Result(), QStringLiteral("ok"));

    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.AskNewEmail(QStringLiteral("old@x.org"), check), std::nullopt);
    EXPECT_EQ(dialog.Result(), QStringLiteral("cancel"));
}

TEST(LoadingWindow, ModelessOnTopWithItsOneLine)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    TformLoading loading(&owner);
    EXPECT_EQ(loading.windowTitle(), QStringLiteral("Receiving submissions ..."));
    EXPECT_TRUE(loading.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* line = loading.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Receiving submissions.... Please wait"));
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_TRUE(line->font().bold());
    loading.ShowLoading();
    EXPECT_TRUE(loading.isVisible());
    EXPECT_FALSE(loading.isModal());
    loading.CloseLoading();
    EXPECT_FALSE(loading.isVisible());
}

} // namespace
} // namespace velmora::test
