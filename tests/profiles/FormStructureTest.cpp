// The web form structure: the page's list, adding, editing and deleting fields with "email" and
// "name" protected, duplicate names and the FieldIndex rules.
#include "ProfileFixture.h"

#include "profiles/FormFieldRules.h"

namespace velmora::test {
namespace {

// Each test starts from three stored fields in order: email at 0, name at 1 and city at 2. Only
// city carries "no" in Reserved2, the same value the add tests expect on new lines, so whole-line
// comparisons depend on this exact layout.
class FormStructureTest : public ProfileFixture {
protected:
    FormStructureTest()
    {
        session.FormStructure = {FieldLine("email", "E-mail"), FieldLine("name", "Name"), FieldLine("city", "City", "no")};
    }
    // Decodes the session's encoded lines and keeps only the field names, in stored order, so
    // tests can check order and membership without comparing encoded text.
    [[nodiscard]] QStringList Names() const
    {
        QStringList names;
        for (const auto& field : DecodeRecords<RFormStructUnit>(session.FormStructure))
            names.append(field.FieldName);
        return names;
    }
    // True only when both actProFormStruct02 and actProFormStruct03 are enabled. Find is
    // dereferenced without a check, so both commands must already be registered.
    [[nodiscard]] bool RowCommandsEnabled() const
    {
        return commands.Find(QStringLiteral("actProFormStruct02"))->enabled
            && commands.Find(QStringLiteral("actProFormStruct03"))->enabled;
    }
};

TEST_F(FormStructureTest, PageListsTheFieldsAndFollowsFieldIndex)
{
    // Opening the page passes the view a decoded copy of the stored fields and focuses the list
    // once. Nothing is chosen yet, so selected is -1 and the row commands start disabled.
    ASSERT_TRUE(commands.Run(QStringLiteral("actProfileSet03")));
    EXPECT_EQ(view.page, 2);
    EXPECT_EQ(view.title, "WEB FORM STRUCTURE");
    EXPECT_EQ(view.group, "panProFormStruct");
    EXPECT_EQ(view.controlBar, true);
    EXPECT_EQ(structureView.fields, DecodeRecords<RFormStructUnit>(session.FormStructure));
    EXPECT_EQ(structureView.selected, -1);
    EXPECT_EQ(structureView.focusCount, 1);
    EXPECT_FALSE(RowCommandsEnabled());
    structure.OnListClicked(2);
    EXPECT_TRUE(RowCommandsEnabled());
    // Redrawing the page keeps the row chosen by the click and leaves the row commands enabled.
    structure.ShowPage();
    EXPECT_EQ(structureView.selected, 2);
    EXPECT_TRUE(RowCommandsEnabled());
    // A click on -1 clears the choice: FieldIndex goes back to -1 and both row commands are
    // disabled again.
    structure.OnListClicked(-1);
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_FALSE(RowCommandsEnabled());
}

// The raw text typed into the dialog's name and title boxes, with the name and title expected in
// the stored line.
struct AddCase {
    const char* label;
    QString nameBox;
    QString titleBox;
    QString name;
    QString title;
};

class AddFieldTest : public FormStructureTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddFieldTest, StoresTrimmedLowerCaseNameAndTitle)
{
    const AddCase& c = GetParam();
    // The dialog is scripted before the command runs. It must be opened once with default values
    // and show no message, and the new line lands at index 3, which becomes both FieldIndex and
    // the view's selection.
    dialog.Ok(c.nameBox, c.titleBox);
    ASSERT_TRUE(commands.Run(QStringLiteral("actProFormStruct01")));
    ASSERT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(dialog.shown.at(0), FormFieldDialogValues{});
    EXPECT_TRUE(messages.calls.isEmpty());
    ASSERT_EQ(session.FormStructure.size(), 4);
    EXPECT_EQ(session.FormStructure.at(3), FieldLine(c.name, c.title, "no"));
    EXPECT_EQ(session.FieldIndex, 3);
    EXPECT_EQ(structureView.selected, 3);
    EXPECT_EQ(structureView.fields.size(), 4);
}

// A blank title falls back to the trimmed name with its case kept: " Phone " with "" gives
// "phone"/"Phone". A title of only blanks counts as blank, so "  Zip Code " gives "zip code"/"Zip
// Code". A title of its own is only trimmed: "COUNTRY" with "  Your country " gives
// "country"/"Your country".
INSTANTIATE_TEST_SUITE_P(
    Cases, AddFieldTest,
    ::testing::Values(AddCase{"BlanksAroundEmptyTitle", " Phone ", "", "phone", "Phone"},
                      AddCase{"TitleOfBlanks", "  Zip Code ", "   ", "zip code", "Zip Code"},
                      AddCase{"OwnTitleTrimmed", "COUNTRY", "  Your country ", "country", "Your country"}),
    [](const auto& info) { return std::string(info.param.label); });

// A cancelled add clears FieldIndex even though the view may still enable the row commands.
// EditField then refuses with a warning and opens no second dialog, so the single shown dialog is
// the add's.
TEST_F(FormStructureTest, CancelledOrRefusedAddLeavesNoFieldChosen)
{
    structure.OnListClicked(2);
    dialog.Cancel();
    structure.AddField();
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_TRUE(RowCommandsEnabled()); // the list may still show a row selected
    structure.EditField();
    EXPECT_EQ(MessageTexts(), QStringList{"You did not choose the field for editing"});
    EXPECT_EQ(messages.calls.at(0).kind, "warning");
    EXPECT_EQ(dialog.shown.size(), 1);

    structure.OnListClicked(2);
    // " City " trims and lowercases to "city", the name already at index 2, so this add is
    // refused, FieldIndex is cleared and the three names stay.
    dialog.Ok(QStringLiteral(" City "), QString());
    structure.AddField();
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_EQ(Names(), (QStringList{"email", "name", "city"}));
}

TEST_F(FormStructureTest, ProtectedFieldChangesItsTitleOnly)
{
    structure.OnListClicked(0);
    // For email the dialog opens with the stored name and title and a third value of true (city
    // gets false). The typed name "mail" is dropped, only the title changes, and FieldIndex stays
    // 0.
    dialog.Ok(QStringLiteral("mail"), QStringLiteral("Your e-mail"));
    structure.EditField();
    ASSERT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(dialog.shown.at(0), (FormFieldDialogValues{"email", "E-mail", true}));
    EXPECT_EQ(session.FormStructure.at(0), FieldLine("email", "Your e-mail"));
    EXPECT_EQ(session.FieldIndex, 0);
}

TEST_F(FormStructureTest, EditKeepsPositionAndReservedFields)
{
    structure.OnListClicked(2);
    // An unchanged name is not a duplicate of itself. "City" with an empty title saves city back
    // without a message, the title falling back to the name as it does when adding.
    dialog.Ok(QStringLiteral("City"), QStringLiteral(""));
    structure.EditField();
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_EQ(dialog.shown.at(0), (FormFieldDialogValues{"city", "City", false}));
    EXPECT_EQ(session.FormStructure.at(2), FieldLine("city", "City", "no"));
    structure.OnListClicked(2);
    // A rename keeps the row's position and its Reserved2 "no", lowercasing " Town " to "town".
    dialog.Ok(QStringLiteral(" Town "), QStringLiteral("Town or village"));
    structure.EditField();
    EXPECT_EQ(session.FormStructure.at(2), FieldLine("town", "Town or village", "no"));
    EXPECT_EQ(Names(), (QStringList{"email", "name", "town"}));
}

TEST_F(FormStructureTest, EditDialogCancelledChangesNothing)
{
    const QStringList before = session.FormStructure;
    structure.OnListClicked(1);
    dialog.Cancel();
    structure.EditField();
    EXPECT_EQ(session.FormStructure, before);
    EXPECT_TRUE(messages.calls.isEmpty());
}

TEST_F(FormStructureTest, DeleteAsksThenClosesTheGap)
{
    session.FormStructure.append(FieldLine("phone", "Phone", "no"));
    structure.OnListClicked(2);
    // Answering "cancel" leaves all four fields and FieldIndex at 2. The later "ok" removes row 2,
    // so phone moves up and the choice is cleared.
    messages.answers = {QStringLiteral("cancel")};
    structure.DeleteField();
    EXPECT_EQ(Names(), (QStringList{"email", "name", "city", "phone"}));
    EXPECT_EQ(session.FieldIndex, 2);
    messages.answers = {QStringLiteral("ok")};
    structure.DeleteField();
    EXPECT_EQ(Names(), (QStringList{"email", "name", "phone"}));
    EXPECT_EQ(session.FieldIndex, -1);
    EXPECT_FALSE(RowCommandsEnabled());
    // Two questions were asked, one per DeleteField call; the second is checked word for word.
    ASSERT_EQ(messages.calls.size(), 2);
    EXPECT_EQ(messages.calls.at(1).kind, "question");
    EXPECT_EQ(messages.calls.at(1).caption, "CONFIRMATION REQUIRED");
    EXPECT_EQ(messages.calls.at(1).text, "Are you sure you want to delete the selected fileld?");
}

TEST_F(FormStructureTest, DoubleClickEditsOnlyAChosenField)
{
    // Unlike EditField, a double click with nothing chosen shows neither the dialog nor a warning.
    structure.OnListDoubleClicked();
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_TRUE(messages.calls.isEmpty());
    structure.OnListClicked(1);
    structure.OnListDoubleClicked();
    ASSERT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(dialog.shown.at(0).name, "name");
}

TEST_F(FormStructureTest, FieldOrderIsTheOrderOfAdding)
{
    // Each name is appended after the existing fields in the order added, without sorting.
    for (const char* name : {"b", "a", "c"}) {
        dialog.Ok(QString::fromLatin1(name), QString());
        structure.AddField();
    }
    EXPECT_EQ(Names(), (QStringList{"email", "name", "city", "b", "a", "c"}));
}

struct DialogNameCase {
    const char* label;
    QString nameBox;
    bool accepted;
};

class DialogNameTest : public ProfileFixture, public ::testing::WithParamInterface<DialogNameCase> {};

TEST_P(DialogNameTest, EmptyNameKeepsTheDialogOpen)
{
    // Text that is empty or only blanks and tabs is refused with one warning, which keeps the
    // dialog open. A name with blanks around it is accepted silently.
    EXPECT_EQ(FormFieldRules::AcceptDialogName(GetParam().nameBox, messages), GetParam().accepted);
    EXPECT_EQ(MessageTexts(),
              GetParam().accepted ? QStringList() : QStringList{"You have not entered a field name."});
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogNameTest,
                         ::testing::Values(DialogNameCase{"Empty", "", false}, DialogNameCase{"Blanks", "  \t ", false},
                                           DialogNameCase{"Name", " phone ", true}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
