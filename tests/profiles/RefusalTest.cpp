// Every refusal of the profile list, the editing session and the web form structure: its kind,
// caption and text, and that the refused command changed nothing.
#include "ProfileFixture.h"

#include <functional>

namespace velmora::test {
namespace {

// What a case may prepare before its command runs.
struct RefusalWorld {
    // Each field refers to the running test's fixture member of the same role, so whatever setUp
    // changes through it is exactly the state the command then sees.
    ShellState& state;
    ProfileSessionState& session;
    RecordingGeneralPage& page;
    ScriptedFieldDialog& dialog;
    ProfileSessionController& editing;
};

// One row of the table: label names the generated test, setUp arranges the world, command is the
// action name handed to commands.Run, and kind and text are what the single message must carry.
struct RefusalCase {
    const char* label;
    std::function<void(const RefusalWorld&)> setUp;
    const char* command;
    const char* kind;
    const char* text;
};

// The fixture supplies the real controllers and recording doubles; the parameter supplies one
// RefusalCase per generated test.
class RefusalTest : public ProfileFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Index -1 stands for no field chosen, as the NoFieldChosen cases use it; index 2 selects the
// third line ("city"), index 1 the second ("name").
void ThreeFields(const RefusalWorld& w, int fieldIndex)
{
    w.session.FormStructure = {ProfileFixture::FieldLine("email", "E-mail"), ProfileFixture::FieldLine("name", "Name"),
                               ProfileFixture::FieldLine("city", "City", "no")};
    w.session.FieldIndex = fieldIndex;
}

// The name is set after OpenNewProfile, so it is what the general page reports when actProfileOK
// later reads it.
void OpenNamedProfile(const RefusalWorld& w, const QString& name)
{
    w.editing.OpenNewProfile();
    w.page.values.name = name;
}

TEST_P(RefusalTest, ShowsItsMessageAndChangesNothing)
{
    const RefusalCase& c = GetParam();
    // setUp runs before the snapshots below, so whatever it arranges becomes the baseline the
    // refused command must leave unchanged.
    c.setUp(RefusalWorld{state, session, page, dialog, editing});
    const QStringList profiles = state.ProfileList;
    const QStringList fields = session.FormStructure;
    // Messages raised while arranging, for example by opening the profile, are dropped so only the
    // command's own message is counted.
    messages.calls.clear();
    // A refusal is still a handled command: Run must return true, and the refusal shows only as a
    // message.
    ASSERT_TRUE(commands.Run(QString::fromLatin1(c.command)));
    ASSERT_FALSE(messages.calls.isEmpty());
    EXPECT_EQ(messages.calls.at(0).kind, c.kind);
    EXPECT_EQ(messages.calls.at(0).caption, "OPERATION RESTRICTED");
    EXPECT_EQ(messages.calls.at(0).text, c.text);
    // Exactly one message: the refusal must not be followed by a second box.
    EXPECT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(state.ProfileList, profiles);
    EXPECT_EQ(session.FormStructure, fields);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, RefusalTest,
    ::testing::Values(
        RefusalCase{"DeleteProfileNoneChosen",
                    [](const RefusalWorld& w) {
                        // The list holds one profile, but none is chosen, which is what both the
                        // delete and the edit refusal rely on.
                        w.state.ProfileList = {ProfileFixture::ProfileLine("a", "A")};
                    },
                    "actProList_Delete", "mistake", "In order to delete a profile, you must choose one from the list."},
        RefusalCase{"EditProfileNoneChosen",
                    [](const RefusalWorld& w) {
                        w.state.ProfileList = {ProfileFixture::ProfileLine("a", "A")};
                    },
                    "actProList_Edit", "mistake", "You have not chosen a profile from the list."},
        RefusalCase{"CompleteBlankName", [](const RefusalWorld& w) { OpenNamedProfile(w, QStringLiteral("   ")); },
                    "actProfileOK", "mistake", "You have not entered a name for the profile."},
        RefusalCase{"CompleteNoStructure",
                    [](const RefusalWorld& w) {
                        OpenNamedProfile(w, QStringLiteral("Shop"));
                        w.session.FormStructure.clear();
                    },
                    "actProfileOK", "mistake", "You have not created a web form structure for the current profile."},
        RefusalCase{"CompleteNoIncomingDefault",
                    [](const RefusalWorld& w) {
                        OpenNamedProfile(w, QStringLiteral("Shop"));
                        // The only POP3 entry carries "no", so no incoming default exists and
                        // completion stops at that check.
                        w.session.IncomingList = {ProfileFixture::Pop3Line("a", "no")};
                    },
                    "actProfileOK", "mistake",
                    "You have not chosen a mail program or a POP3 server as your default for receiving submitted forms."},
        RefusalCase{"CompleteNoOutgoingDefault",
                    [](const RefusalWorld& w) {
                        OpenNamedProfile(w, QStringLiteral("Shop"));
                        w.session.IncomingList = {ProfileFixture::Pop3Line("a", "yes")};
                        // The incoming entry passes with "yes", yet the outgoing entry's
                        // upper-case "YES" still yields the sending refusal, so that flag is
                        // matched exactly.
                        w.session.OutgoingList = {ProfileFixture::SmtpLine("b", "YES")};
                    },
                    "actProfileOK", "mistake",
                    "You have not chosen a mail program or a SMTP server as your default for sending out replies."},
        RefusalCase{"AddDuplicateField",
                    [](const RefusalWorld& w) {
                        ThreeFields(w, -1);
                        // "EMAIL" clashes with the existing "email" line despite the different
                        // letter case.
                        w.dialog.Ok(QStringLiteral("EMAIL"), QString());
                    },
                    "actProFormStruct01", "mistake", "Name you fill in already exists in the form structure"},
        RefusalCase{"EditNoFieldChosen", [](const RefusalWorld& w) { ThreeFields(w, -1); }, "actProFormStruct02", "warning",
                    "You did not choose the field for editing"},
        RefusalCase{"EditToDuplicateName",
                    [](const RefusalWorld& w) {
                        ThreeFields(w, 2);
                        // " Name " clashes with the second field although it differs from it by
                        // the surrounding spaces.
                        w.dialog.Ok(QStringLiteral(" Name "), QStringLiteral("x"));
                    },
                    "actProFormStruct02", "mistake", "A field with this name already exists."},
        RefusalCase{"DeleteNoFieldChosen", [](const RefusalWorld& w) { ThreeFields(w, -1); }, "actProFormStruct03",
                    "mistake", "You have not chosen a field to delete."},
        RefusalCase{"DeleteProtectedField", [](const RefusalWorld& w) { ThreeFields(w, 1); }, "actProFormStruct03",
                    "mistake", "You cannot remove this field from the form structure."}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
