// The Outlook Express route against the emulated Simple MAPI: enumeration, reading, deletion with
// its restarts, sending, the conversions, and the conditions under which nothing is touched.
#include "AgentFixture.h"
#include "mail/agents/ExpressAgent.h"
#include "mail/agents/MailAgentPlatform.h"
#include "mailsupport/RecordingProgress.h"

#include <functional>

namespace velmora::test {
namespace {

class ExpressTest : public AgentTest {
protected:
    EmulatedSimpleMapi& mapi() { return platform.Mapi(); }
    QString addSubmission(const QString& email, const QString& marker = kMarker)
    {
        return mapi().AddMessage(QStringLiteral("Web form"), SubmissionBody(email, marker), QStringLiteral("Web Server"),
                                 QStringLiteral("www@example.com"));
    }
    QStringList storeIds()
    {
        QStringList ids;
        for (const auto& m : mapi().store)
            ids << m.id;
        return ids;
    }
    // Every session logged off and every message buffer given back.
    void expectCleanLibrary()
    {
        EXPECT_EQ(mapi().OpenSessions(), 0);
        EXPECT_EQ(mapi().logons, mapi().logoffs);
        EXPECT_EQ(mapi().OutstandingBuffers(), 0);
    }
};

TEST_F(ExpressTest, ReceivingReadsEveryMessageAndDatesUnitsAtTheTimeOfReading)
{
    const QString a = addSubmission(QStringLiteral("ann@example.com"));
    const QString b = mapi().AddMessage(QStringLiteral("Hello"), QStringLiteral("no marker here"), QStringLiteral("Bo"),
                                        QStringLiteral("bo@example.com"));
    const QString c = mapi().AddMessage(QStringLiteral("Nameless"), SubmissionBody(QStringLiteral("cy@example.com")),
                                        QStringLiteral("Cy Fox"), QString());
    const QString d = addSubmission(QStringLiteral("di@example.com"));
    mapi().unreadableIds << d;

    TMailUnitList list;
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_TRUE(ReceiveExpressMail(list, kMarker, false, platform));
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(list.size(), 2u);
    const TMailUnit& first = *list[0];
    EXPECT_EQ(first.Source, QStringLiteral("msexpress"));
    EXPECT_EQ(first.MessageId, a);
    EXPECT_EQ(first.Subject, QStringLiteral("Web form"));
    EXPECT_EQ(first.FromAddress, QStringLiteral("www@example.com"));
    EXPECT_EQ(first.FromName, QStringLiteral("Web Server"));
    EXPECT_EQ(first.Body, SubmissionBody(QStringLiteral("ann@example.com")));
    // The store says 2001/02/03; the unit carries the moment it was read.
    EXPECT_GE(first.Date, before);
    EXPECT_LE(first.Date, after);
    // Without an address the originator's name stands in for it.
    EXPECT_EQ(list[1]->MessageId, c);
    EXPECT_EQ(list[1]->FromAddress, QStringLiteral("Cy Fox"));

    // Every readable message was read in full, and so is marked read; nothing was deleted.
    EXPECT_TRUE(mapi().Find(a)->read);
    EXPECT_TRUE(mapi().Find(b)->read);
    EXPECT_FALSE(mapi().Find(d)->read);
    EXPECT_EQ(storeIds(), (QStringList{a, b, c, d}));
    expectCleanLibrary();
}

TEST_F(ExpressTest, DeletingTwoAcceptedMessagesFindsTheSecondAfterTheRestart)
{
    const QString a = addSubmission(QStringLiteral("ann@example.com"));
    const QString b = addSubmission(QStringLiteral("bo@example.com"), QStringLiteral("other-profile"));
    const QString c = addSubmission(QStringLiteral("cy@example.com"));

    TMailUnitList list;
    ASSERT_TRUE(ReceiveExpressMail(list, kMarker, true, platform));

    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(mapi().deletedIds, (QStringList{a, c}));
    EXPECT_EQ(storeIds(), QStringList{b});
    // Receiving walks "", a, b, c; deleting walks "" (a is deleted), then from the start again.
    EXPECT_EQ(mapi().findSeeds, (QStringList{QString(), a, b, c, QString(), QString(), b}));
    expectCleanLibrary();
}

TEST_F(ExpressTest, AMessageThatWillNotBeDeletedNeitherStopsNorLoopsTheDeletion)
{
    const QString a = addSubmission(QStringLiteral("ann@example.com"));
    const QString b = addSubmission(QStringLiteral("bo@example.com"));
    const QString c = addSubmission(QStringLiteral("cy@example.com"));
    mapi().undeletableIds << a;

    EXPECT_TRUE(DeleteExpressMail({a, b, c}, platform));
    EXPECT_EQ(mapi().deletedIds, (QStringList{b, c}));
    EXPECT_EQ(storeIds(), QStringList{a});
    expectCleanLibrary();

    EXPECT_FALSE(DeleteExpressMail({}, platform));
}

struct ExpressUnreachableCase {
    const char* label;
    std::function<void(EmulatedMailAgentPlatform&)> arrange;
    QString marker;
};

class ExpressUnreachableTest : public ExpressTest, public ::testing::WithParamInterface<ExpressUnreachableCase> {};

TEST_P(ExpressUnreachableTest, NothingIsReadDeletedOrSent)
{
    const QString a = addSubmission(QStringLiteral("ann@example.com"));
    GetParam().arrange(platform);

    TMailUnitList list;
    EXPECT_FALSE(ReceiveExpressMail(list, GetParam().marker, true, platform));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(mapi().Find(a)->read);
    EXPECT_EQ(storeIds(), QStringList{a});

    if (!GetParam().marker.isEmpty()) {
        TMailUnitList replies;
        replies.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("Hi")));
        RecordingProgress progress;
        EXPECT_FALSE(SendExpressMail(replies, progress, platform));
        EXPECT_FALSE(DeleteExpressMail({a}, platform));
        EXPECT_TRUE(progress.calls.isEmpty());
        EXPECT_TRUE(mapi().sent.empty());
        EXPECT_EQ(storeIds(), QStringList{a});
    }
    EXPECT_EQ(mapi().OpenSessions(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Agent, ExpressUnreachableTest,
    ::testing::Values(
        ExpressUnreachableCase{"EmptyMarker", [](EmulatedMailAgentPlatform&) {}, QString()},
        ExpressUnreachableCase{"NotInstalled",
                        [](EmulatedMailAgentPlatform& p) {
                            p.RemoveKey(RegistryRoot::LocalMachine, MailAgentRegistry::OutlookExpressKey);
                            // The library alone does not make the agent installed; deleting does not
                            // ask, so it is switched off as well.
                            p.SetMapiLibraryPresent(false);
                        },
                        kMarker},
        ExpressUnreachableCase{"LogonRefused", [](EmulatedMailAgentPlatform& p) { p.Mapi().logonResult = MapiCode::LoginFailure; },
                        kMarker},
        ExpressUnreachableCase{"MapiSwitchOff",
                        [](EmulatedMailAgentPlatform& p) {
                            p.SetValue(RegistryRoot::LocalMachine, MailAgentRegistry::MessagingSubsystemKey,
                                       MailAgentRegistry::MapiValue, QStringLiteral("0"));
                        },
                        kMarker},
        ExpressUnreachableCase{"NoLibrary", [](EmulatedMailAgentPlatform& p) { p.SetMapiLibraryPresent(false); }, kMarker},
        ExpressUnreachableCase{"LogonCallMissing",
                        [](EmulatedMailAgentPlatform& p) { p.Mapi().missingCalls << QStringLiteral("MAPILogon"); },
                        kMarker}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExpressTest, ARefusedMessageDoesNotStopTheOthers)
{
    TMailUnitList list;
    list.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("One"), attachment));
    list.push_back(Reply(QStringLiteral("nobody@invalid"), QStringLiteral("Two")));
    list.push_back(Reply(QStringLiteral("cy@example.com"), QStringLiteral("Three")));
    mapi().refusedRecipients << QStringLiteral("nobody@invalid");
    RecordingProgress progress;

    EXPECT_FALSE(SendExpressMail(list, progress, platform));

    ASSERT_EQ(mapi().sent.size(), 2u);
    EXPECT_EQ(mapi().sent[0].subject, QStringLiteral("One"));
    EXPECT_EQ(mapi().sent[1].subject, QStringLiteral("Three"));
    EXPECT_EQ(progress.calls,
              (QStringList{QStringLiteral("MAIL SENDING|Mail sending|0"), QStringLiteral("show"),
                           QStringLiteral("MAIL SENDING|Mail sending|0"), QStringLiteral("MAIL SENDING|Mail sending|33"),
                           QStringLiteral("MAIL SENDING|Mail sending|67"), QStringLiteral("close")}));
    expectCleanLibrary();

    mapi().refusedRecipients.clear();
    EXPECT_TRUE(SendExpressMail(list, progress, platform));
    EXPECT_EQ(mapi().sent.size(), 5u);
}

TEST_F(ExpressTest, AMessageToSendCarriesTheUnitAndAFileOnlyWhenThereIsOne)
{
    const std::unique_ptr<TMailUnit> withFile = Reply(QStringLiteral("ann@example.com"), QStringLiteral("Order"), attachment);
    const MapiMessage m = ExpressMessageFromMailUnit(*withFile);
    EXPECT_EQ(m.subject, QStringLiteral("Order"));
    EXPECT_EQ(m.noteText, QStringLiteral("Thank you, ann@example.com"));
    EXPECT_TRUE(m.messageType.isEmpty());
    EXPECT_TRUE(m.dateReceived.isEmpty());
    EXPECT_TRUE(m.conversationId.isEmpty());
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.originator,
              (MapiRecipDesc{MapiRecipClass::Orig, QStringLiteral("Form Desk"), QStringLiteral("forms@example.org")}));
    EXPECT_EQ(m.recips, (std::vector<MapiRecipDesc>{
                            {MapiRecipClass::To, QStringLiteral("Visitor ann"), QStringLiteral("ann@example.com")}}));
    EXPECT_EQ(m.files, (std::vector<MapiFileDesc>{{0, -1, attachment, QStringLiteral("price list.pdf")}}));

    const std::unique_ptr<TMailUnit> plain = Reply(QStringLiteral("bo@example.com"), QStringLiteral("Question"));
    EXPECT_TRUE(ExpressMessageFromMailUnit(*plain).files.empty());

    // And through the agent: the reply without an attachment passes no file.
    TMailUnitList list;
    list.push_back(Reply(QStringLiteral("bo@example.com"), QStringLiteral("Question")));
    RecordingProgress progress;
    ASSERT_TRUE(SendExpressMail(list, progress, platform));
    ASSERT_EQ(mapi().sent.size(), 1u);
    EXPECT_TRUE(mapi().sent[0].files.empty());
}

} // namespace
} // namespace velmora::test
