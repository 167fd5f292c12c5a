// "Create submission form" end to end in a temporary program folder, with a scripted dialog.
#include "foundation/QtPrinters.h"
#include "shell/ShellFixture.h"

#include "profiles/ProfileSessionState.h"
#include "foundation/StoreError.h"
#include "webform/WebFormController.h"
#include "webform/WebFormDialogPort.h"
#include "webform/WebFormPageView.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace velmora {
namespace {

// Shows nothing: records what the dialog was opened with and answers with the script's edit.
class ScriptedWebFormDialog : public WebFormDialogPort {
public:
    // Returns nullopt when no script is set, which the controller sees as the user pressing
    // Cancel.
    std::optional<WebFormDialogValues> RunWebFormDialog(const WebFormDialogValues& values) override
    {
        shown.append(values);
        return edit ? edit(values) : std::nullopt;
    }
    // The script takes its own copy of the values, so it can change and return them.
    std::function<std::optional<WebFormDialogValues>(WebFormDialogValues)> edit;
    QList<WebFormDialogValues> shown;
};

class RecordingPage : public WebFormPageView {
public:
    void ShowWebForm(const QString& path) override { shown.append(path); }
    QStringList shown;
};

// Uses each single-value marker once and one fields block whose contents repeat for each field
// record. `ThreeFieldProfileGivesTheWholePage` traces what comes out.
const QByteArray SmallTemplate =
    "<title><!vrsolo=formtitle>%element%</!vrsolo=formtitle></title>\n"
    "<form to=\"<!vrsolo=formrecipient>%element%</!vrsolo=formrecipient>\" id=\"<!vrsolo=tbID>%element%"
    "</!vrsolo=tbID>\" back=\"<!vrsolo=returnurl>%element%</!vrsolo=returnurl>\">\n"
    "<!vrstring=fields><label><!vrsolo=fieldtitle>%element%</!vrsolo=fieldtitle> <input name=\""
    "<!vrsolo=fieldname>%element%</!vrsolo=fieldname>\"></label></!vrstring=fields>\n"
    "</form>\n";

class WebFormCommandTest : public test::ShellFixture {
protected:
    // The three encoded fields make up the form structure that fills the fields block.
    WebFormCommandTest()
    {
        state.CurrentProfile.Id = QStringLiteral("1234567abc");
        state.CurrentProfile.Name = QStringLiteral("Contact us");
        session.FormStructure = {Field("email", "Your e-mail"), Field("name", "Your name"), Field("city", "City")};
    }

    static QString Field(const char* name, const char* title)
    {
        RFormStructUnit field;
        field.FieldName = QString::fromLatin1(name);
        field.FieldTitle = QString::fromLatin1(title);
        return EncodeRecord(field);
    }
    // Resolves names inside the temporary program folder set up by `ShellFixture`.
    static QString ProgramPath(QLatin1String name) { return ProgramFilePath(name); }
    // An `ASSERT` in this helper returns only from the helper. The test is still marked failed,
    // but the test body goes on. `Truncate` replaces what an earlier write left.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as an empty array.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The user fills in recipient and return address and keeps the template shown.
    void AnswerOk(const QString& recipient, const QString& returnUrl, const QString& title = QStringLiteral("Contact us"))
    {
        // Captures by value, so the script outlives the arguments. The template path is kept as
        // the dialog showed it.
        dialog.edit = [=](WebFormDialogValues values) -> std::optional<WebFormDialogValues> {
            values.title = title;
            values.recipient = recipient;
            values.returnUrl = returnUrl;
            return values;
        };
    }

    ProfileSessionState session;
    ScriptedWebFormDialog dialog;
    RecordingPage page;
    // Declared after `session`, `dialog` and `page`, so everything the controller is given exists
    // before it and outlives it.
    WebFormController controller{state, session, commands, {shell, messages, dialog, page}};
};

TEST_F(WebFormCommandTest, DialogOpensWithTheProfileNameAndTheDefaultTemplate)
{
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    controller.CreateSubmissionForm();
    ASSERT_EQ(dialog.shown.size(), 1);
    const WebFormDialogValues expected{QStringLiteral("Contact us"), QString(), QString(),
                                       ProgramPath(StoreFileName::WebFormTemplate)};
    // The dialog opens with the profile name as title, empty recipient and return address, and the
    // default template's path.
    EXPECT_EQ(dialog.shown[0], expected);
}

TEST_F(WebFormCommandTest, DialogOpensWithoutTemplateWhenTheDefaultIsMissing)
{
    QFile::remove(ProgramPath(StoreFileName::WebFormTemplate));
    state.CurrentProfile.Name.clear();
    controller.CreateSubmissionForm();
    ASSERT_EQ(dialog.shown.size(), 1);
    // With no default template and no profile name, all four values start empty.
    EXPECT_EQ(dialog.shown[0], WebFormDialogValues{});
}

TEST_F(WebFormCommandTest, ThreeFieldProfileGivesTheWholePage)
{
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    // The padded recipient appears trimmed in the written form.
    AnswerOk(QStringLiteral("  owner@example.org "), QStringLiteral("https://example.org/thanks"));
    controller.CreateSubmissionForm();

    const QString result = ProgramPath(StoreFileName::WebForm);
    // Every line break becomes `\r\n`. Each field's copy of the block ends with a line break
    // before the template's own, and one more `\r\n` follows the last line.
    EXPECT_EQ(Read(result), QByteArray("<title>Contact us</title>\r\n"
                                       "<form to=\"owner@example.org\" id=\"1234567abc\" "
                                       "back=\"https://example.org/thanks\">\r\n"
                                       "<label>Your e-mail <input name=\"email\"></label>\r\n"
                                       "<label>Your name <input name=\"name\"></label>\r\n"
                                       "<label>City <input name=\"city\"></label>\r\n\r\n"
                                       "</form>\r\n\r\n"));
    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("info"));
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION COMPLETED"));
    EXPECT_EQ(messages.calls[0].text, "New web form has been created and saved in the file " + result);
    // Success moves the main view to page 6 with this title and the control bar, then opens the
    // new file on the page.
    EXPECT_EQ(view.page, 6);
    EXPECT_EQ(view.title, QStringLiteral("WEB FORM CREATION"));
    EXPECT_EQ(view.controlBar, true);
    EXPECT_EQ(page.shown, QStringList{result});
}

// A profile without fields, with the return address left blank: the default return address.
struct NoFieldCase {
    const char* label;
    // `DefaultReturnUrl` is read from the application settings, and an empty value counts as not
    // set.
    QString setting; // DefaultReturnUrl in the application settings; empty: not set
    // The return address expected in the written `back` attribute.
    QByteArray back;
};

class NoFieldProfileTest : public WebFormCommandTest, public ::testing::WithParamInterface<NoFieldCase> {};

TEST_P(NoFieldProfileTest, RemovesTheFieldsBlockAndFillsThePage)
{
    session.FormStructure.clear();
    state.AppSettings.SetValue(QStringLiteral("DefaultReturnUrl"), GetParam().setting);
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    // A title left empty becomes "SUBMISSION FORM". A blank return address gives the setting, or
    // "/" when the setting is not set.
    AnswerOk(QStringLiteral("owner@example.org"), QStringLiteral("  "), QString());
    controller.CreateSubmissionForm();

    // With no fields, the block is replaced by nothing, leaving only the line breaks around it.
    EXPECT_EQ(Read(ProgramPath(StoreFileName::WebForm)),
              "<title>SUBMISSION FORM</title>\r\n"
              "<form to=\"owner@example.org\" id=\"1234567abc\" back=\"" + GetParam().back + "\">\r\n"
              "\r\n"
              "</form>\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(ReturnUrl, NoFieldProfileTest,
                         ::testing::Values(NoFieldCase{"built-in default", "", "/"},
                                           NoFieldCase{"setting", "https://example.org/done", "https://example.org/done"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WebFormCommandTest, CancelWritesNothing)
{
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    // No script means the dialog answers as if cancelled.
    dialog.edit = {};
    controller.CreateSubmissionForm();
    EXPECT_FALSE(QFile::exists(ProgramPath(StoreFileName::WebForm)));
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_FALSE(view.page.has_value());
    EXPECT_TRUE(page.shown.isEmpty());
}

// Templates the command refuses; webform.htm of an earlier run stays as it was.
class NotATemplateTest : public WebFormCommandTest, public ::testing::WithParamInterface<QByteArray> {};

TEST_P(NotATemplateTest, IsRefusedAndLeavesTheOldForm)
{
    const QString chosen = ProgramPath(QLatin1String("other.htm"));
    Write(chosen, GetParam());
    // An earlier form is written first, so the test can show that a refusal leaves it untouched.
    Write(ProgramPath(StoreFileName::WebForm), "earlier form");
    dialog.edit = [&](WebFormDialogValues values) -> std::optional<WebFormDialogValues> {
        values.recipient = QStringLiteral("owner@example.org");
        values.templatePath = chosen;
        return values;
    };
    controller.CreateSubmissionForm();

    ASSERT_EQ(messages.calls.size(), 1);
    EXPECT_EQ(messages.calls[0].kind, QStringLiteral("mistake"));
    EXPECT_EQ(messages.calls[0].caption, QStringLiteral("OPERATION RESTRICTED"));
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("The chosen HTML file is not a template for a web form."));
    EXPECT_EQ(Read(ProgramPath(StoreFileName::WebForm)), QByteArray("earlier form"));
    EXPECT_FALSE(view.page.has_value());
    EXPECT_TRUE(page.shown.isEmpty());
}

// Refused: a page with no fields block, a block with another name, and markup in capitals, which
// shows the markers are matched case-sensitively.
INSTANTIATE_TEST_SUITE_P(Templates, NotATemplateTest,
                         ::testing::Values(QByteArray("<html><body>plain page</body></html>\n"),
                                           QByteArray("<!vrstring=rows>x</!vrstring=rows>\n"),
                                           QByteArray("<!VRSTRING=fields>x</!VRSTRING=fields>\n")));

TEST_F(WebFormCommandTest, ASecondProfileOverwritesTheForm)
{
    session.FormStructure.clear();
    // This template holds only an empty fields block and the `tbID` marker, so the output is just
    // the profile ID.
    Write(ProgramPath(StoreFileName::WebFormTemplate), "<!vrstring=fields></!vrstring=fields><!vrsolo=tbID></!vrsolo=tbID>\n");
    AnswerOk(QStringLiteral("owner@example.org"), QString());
    controller.CreateSubmissionForm();
    state.CurrentProfile.Id = QStringLiteral("7654321xyz");
    controller.CreateSubmissionForm();
    // The second run replaces the first output: "7654321xyz" followed by line breaks.
    EXPECT_EQ(Read(ProgramPath(StoreFileName::WebForm)), QByteArray("7654321xyz\r\n\r\n"));
}

TEST_F(WebFormCommandTest, AFormThatCannotBeWrittenIsNotReportedAsCreated)
{
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    // A folder at the output path makes the write fail. `StoreWriteError` leaves the command, and
    // no message is shown and no page opened.
    ASSERT_TRUE(QDir().mkpath(ProgramPath(StoreFileName::WebForm))); // a folder where the file belongs
    AnswerOk(QStringLiteral("owner@example.org"), QString());
    EXPECT_THROW(controller.CreateSubmissionForm(), StoreWriteError);
    EXPECT_TRUE(messages.calls.isEmpty());
    EXPECT_TRUE(page.shown.isEmpty());
}

TEST_F(WebFormCommandTest, TheCommandRunsFromTheRegistryAndIsReleasedWithTheController)
{
    Write(ProgramPath(StoreFileName::WebFormTemplate), SmallTemplate);
    // The command is registered under "actProfileSet07", and `Unhandled` returns nothing for it.
    EXPECT_TRUE(commands.Run(QStringLiteral("actProfileSet07")));
    EXPECT_EQ(dialog.shown.size(), 1);
    EXPECT_TRUE(Unhandled({QStringLiteral("actProfileSet07")}).isEmpty());

    ScriptedWebFormDialog laterDialog;
    {
        // A second controller is built and destroyed within this scope. Afterwards the command
        // still runs but opens neither scripted dialog.
        WebFormController second{state, session, commands, {shell, messages, laterDialog, page}};
    }
    EXPECT_TRUE(commands.Run(QStringLiteral("actProfileSet07")));
    EXPECT_TRUE(laterDialog.shown.isEmpty());
    EXPECT_EQ(dialog.shown.size(), 1);
}

} // namespace
} // namespace velmora
