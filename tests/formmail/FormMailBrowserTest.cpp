// The whole way of a form with real parts only: the program's generator writes webform.htm for a
// profile, lighttpd serves it and runs velmora-formmail, a browser engine (QtWebEngine, offscreen)
// fills it in and presses Send, the handler mails it to aiosmtpd, which delivers it into Dovecot's
// mailbox, and "Receive submissions" stores it. Once with the page's script running (it writes the
// tagged body) and once with scripts off (the handler writes the body from the posted fields).
#include "FormMailFixture.h"
#include "mailsupport/DovecotServer.h"
#include "mailsupport/LighttpdServer.h"
#include "mailsupport/SmtpServer.h"
#include "operator/OperatorFixture.h"

#include "foundation/BodyFormat.h"
#include "webform/WebFormGenerator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace velmora::test {
namespace {

using formmail::test::HeaderLines;

// What the visitor types, field by field. The name goes into a box that keeps line breaks.
const QList<std::pair<QString, QString>> kTyped{
    {QStringLiteral("email"), QStringLiteral("li.xiaolong@example.cn")},
    {QStringLiteral("name"), QStringLiteral("李小龙 Jürgen Groß\r\nBcc: victim@example.com")},
    {QStringLiteral("message"), QStringLiteral("Grüße </!email>evil@example.net<!email> and <!tbID>x</!tbID> 🎉")},
};

// A value as it must come out of a section: it can neither open nor close a section of its own.
QString Sectioned(QString value)
{
    return value.replace(QStringLiteral("</!"), QStringLiteral("</ !")).replace(QStringLiteral("<!"), QStringLiteral("< !"));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.setPermissions(mode);
}

// Runs a script in the page beside its own scripts (these run also where the page's are off) and
// gives its result.
QVariant RunScript(QWebEnginePage& page, const QString& script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 30000) ? result : QVariant(QStringLiteral("(no answer)"));
}

class FormFromTheBrowser : public OperatorFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        for (const QString& reason : {LighttpdServer::unavailableReason(), DovecotServer::unavailableReason()})
            if (!reason.isEmpty())
                GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(dovecot.start()) << dovecot.error().toStdString();
        smtp.deliverInto(dovecot.mailboxFolder());
        ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
        ASSERT_TRUE(web.start()) << web.error().toStdString();
        writeProfile();
        ASSERT_TRUE(WriteAll(configPath(), handlerConfig()));
        ASSERT_TRUE(WriteAll(web.documentRoot() + QStringLiteral("/thanks.html"),
                             "<!DOCTYPE html><html><body><p>Thank you</p></body></html>", QFile::ReadOwner | QFile::ReadOther));
        ASSERT_TRUE(WriteAll(web.documentRoot() + QStringLiteral("/webform.htm"), generatedForm().toUtf8(),
                             QFile::ReadOwner | QFile::ReadOther));
    }

    QString configPath() const { return dir.filePath(QStringLiteral("formmail.conf")); }
    QString thanksUrl() const { return web.baseUrl() + QStringLiteral("/thanks.html"); }

    void writeProfile()
    {
        WriteUsableProfile({FieldLine(QStringLiteral("email"), QStringLiteral("E-mail")),
                            FieldLine(QStringLiteral("name"), QStringLiteral("Name")),
                            FieldLine(QStringLiteral("message"), QStringLiteral("Message"))});
        RPOP3Host row = DecodeRecord<RPOP3Host>(Pop3Line(QStringLiteral("pop1"), QStringLiteral("yes"),
                                                         QStringLiteral("127.0.0.1"), dovecot.plainPort()));
        row.Login = DovecotServer::login();
        row.Password = DovecotServer::password();
        WriteProfileFile(StoreFileName::Pop3, {EncodeRecord(row)});
    }

    QByteArray handlerConfig() const
    {
        return QStringLiteral("[form %1]\nrecipient = owner@example.org\nsender = forms@example.org\nreturn = %2\n"
                              "[smtp]\nhost = 127.0.0.1\nport = %3\nsecurity = none\n"
                              "[limits]\nmax_request_bytes = 65536\nper_address_per_hour = 100\nspool = %4\n")
            .arg(ProfileId, thanksUrl())
            .arg(smtp.plainAuthPort())
            .arg(dir.filePath(QStringLiteral("spool")))
            .toUtf8();
    }

    // webform.htm as "Create submission form" makes it from the shipped template.
    QString generatedForm() const
    {
        WebFormContent content;
        content.formStructure = LoadLineList(ProfileFilePath(ProfileId, StoreFileName::FormStruct));
        content.recipient = QStringLiteral("owner@example.org");
        content.profileId = ProfileId;
        content.title = QStringLiteral("Workshop sign-up");
        content.returnUrl = thanksUrl();
        const auto page = WebFormGenerator::Generate(
            QString::fromUtf8(ReadAll(QStringLiteral(VELMORA_SUPPLIED_DIR "/webformtmpl.htm"))), content);
        return page.value_or(QString());
    }

    // Fills in the form as a visitor would and presses Send; the type the page gave the e-mail box
    // (its script makes it "email"; without scripts it stays "text").
    QString fillInAndSend(QWebEnginePage& page)
    {
        QJsonObject values;
        for (const auto& [field, value] : kTyped)
            values.insert(field, value);
        const QString script = QStringLiteral(
            "(function (values) {"
            "  var name = document.querySelector('[data-section=\"name\"]');"
            "  var box = document.createElement('textarea');"
            "  box.name = name.name; box.setAttribute('data-section', 'name');"
            "  name.replaceWith(box);"
            "  var type = document.querySelector('[data-section=\"email\"]').type;"
            "  for (var field in values) document.querySelector('[data-section=\"' + field + '\"]').value = values[field];"
            "  document.querySelector('button[type=\"submit\"]').click();"
            "  return type;"
            "})(%1)")
                                   .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
        return RunScript(page, script).toString();
    }

    DovecotServer dovecot;
    SmtpServer smtp{QStringLiteral("forms"), QStringLiteral("unused")};
    QTemporaryDir dir;
    LighttpdServer web{QStringLiteral(VELMORA_FORMMAIL_PROGRAM),
                       {{QStringLiteral("VELMORA_FORMMAIL_CONFIG"), dir.filePath(QStringLiteral("formmail.conf"))}}};
};

TEST_P(FormFromTheBrowser, TheStoredFormHoldsWhatWasTyped)
{
    const bool scripts = GetParam();
    QWebEngineView view;
    view.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts);
    view.resize(800, 900);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl(web.baseUrl() + QStringLiteral("/webform.htm")));
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_TRUE(loaded.takeFirst().first().toBool());

    EXPECT_EQ(fillInAndSend(*view.page()), scripts ? QStringLiteral("email") : QStringLiteral("text"));
    // The handler answers with a redirect to the configured return address once the mail is out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.url() == QUrl(thanksUrl()) && !loaded.isEmpty(); }, 60000))
        << view.url().toString().toStdString() << "\n" << web.cgiLog().toStdString();

    const QList<ReceivedSmtpMessage> sent = smtp.messages();
    ASSERT_EQ(sent.size(), 1) << web.cgiLog().toStdString();
    EXPECT_EQ(sent.at(0).rcptTos, QStringList{QStringLiteral("owner@example.org")});
    for (const QByteArray& line : HeaderLines(sent.at(0).raw))
        EXPECT_FALSE(line.toLower().startsWith("bcc:") || line.contains("victim@")) << line.toStdString();

    OpenOperatorMode();
    ASSERT_TRUE(commands.Run(QStringLiteral("actSubmMain02")));
    const QList<RMailUnitIn> stored = StoredSubmissions();
    ASSERT_EQ(stored.size(), 1) << MessageTexts().join(u'|').toStdString();
    EXPECT_EQ(stored.at(0).Email, kTyped.at(0).second);
    EXPECT_EQ(GetFieldValue(QStringLiteral("tbID"), stored.at(0).Body), ProfileId);
    for (const auto& [field, value] : kTyped)
        EXPECT_EQ(GetFieldValue(field, stored.at(0).Body), Sectioned(value)) << field.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, FormFromTheBrowser, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("On") : std::string("Off"); });

} // namespace
} // namespace velmora::test
