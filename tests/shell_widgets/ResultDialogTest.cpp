// The ok/cancel dialog: every way of closing it leaves its outcome in lblResult, and each run
// starts from "cancel".

#include "shell/widgets/DialogFrame.h"
#include "shell/widgets/ResultDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A ResultDialog built with the shared strip layout and button bar, so each case can reach the ok
// button, the cancel button and the close picture directly. Only the ok button is connected here;
// the cases expect the cancel button and the close picture to end a run as "cancel" without any
// connection made in this class.
class ProbeDialog : public ResultDialog {
public:
    ProbeDialog() : ResultDialog(nullptr, Qt::Tool, QStringLiteral("ProbeDialog"), QStringLiteral("PROBE"))
    {
        MakeStripDialogLayout(*this);
        buttons = MakeDialogButtonBar(*this, {});
        // This stays nullptr if the layout made no child with that object name, and the
        // ClosePicture case clicks it without a check.
        strip = findChild<QToolButton*>(QStringLiteral("imgCloseForm"));
        connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    using ResultDialog::ExecForOk;
    DialogButtonBar buttons;
    QToolButton* strip = nullptr;
};

// One way of closing: name becomes the test's suffix, close runs inside the running modal loop,
// and result is the text expected in lblResult afterwards.
struct CloseCase {
    const char* name;
    std::function<void(ProbeDialog&)> close;
    const char* result;
};

class ResultDialogClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ResultDialogClose, KeepsTheOutcomeInTheHiddenLabel)
{
    const CloseCase& c = GetParam();
    ProbeDialog dialog;
    EXPECT_EQ(dialog.objectName(), "ProbeDialog");
    EXPECT_EQ(dialog.windowTitle(), "PROBE");
    EXPECT_TRUE(dialog.isModal());
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblResult"));
    ASSERT_NE(label, nullptr);
    // The run before ends with the other answer, so a way of closing that left the label alone
    // would show up as that answer.
    const bool wantOk = QLatin1String(c.result) == QLatin1String("ok");
    // A zero-delay timer fires only once ExecForOk has entered the dialog's event loop. For an
    // "ok" case this first run is rejected, so it returns false and leaves "cancel" behind.
    QTimer::singleShot(0, &dialog, [&dialog, wantOk] { dialog.done(wantOk ? QDialog::Rejected : QDialog::Accepted); });
    EXPECT_EQ(dialog.ExecForOk(), !wantOk);

    // The lambda captures c by reference; GetParam's reference stays valid for the whole test, so
    // the capture is still valid when the timer fires.
    QTimer::singleShot(0, &dialog, [&dialog, &c] { c.close(dialog); });
    EXPECT_EQ(dialog.ExecForOk(), wantOk);
    EXPECT_EQ(dialog.Result(), c.result);
    EXPECT_EQ(label->text(), c.result);
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(dialog.isVisible());
}

// The name generator gives each instance the case's name, for example
// "Ways/ResultDialogClose.KeepsTheOutcomeInTheHiddenLabel/Escape".
INSTANTIATE_TEST_SUITE_P(
    Ways, ResultDialogClose,
    ::testing::Values(CloseCase{"Accept", [](ProbeDialog& d) { d.accept(); }, "ok"},
                      CloseCase{"OkButton", [](ProbeDialog& d) { d.buttons.ok->click(); }, "ok"},
                      CloseCase{"Reject", [](ProbeDialog& d) { d.reject(); }, "cancel"},
                      CloseCase{"CancelButton", [](ProbeDialog& d) { d.buttons.cancel->click(); }, "cancel"},
                      CloseCase{"ClosePicture", [](ProbeDialog& d) { d.strip->click(); }, "cancel"},
                      CloseCase{"Escape", [](ProbeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "cancel"},
                      CloseCase{"WindowClose", [](ProbeDialog& d) { d.close(); }, "cancel"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
