// Choosing a route by the Id of a source or route row, the Linux platform on which no agent exists,
// and the single mail run.
#include "AgentFixture.h"
#include "mail/agents/ExpressAgent.h"
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "mail/agents/MailAgentDetection.h"
#include "mail/agents/MailAgentRoutes.h"
#include "mail/transport/MailRunGuard.h"
#include "mail/agents/OutlookAgent.h"
#include "mailsupport/RecordingProgress.h"

namespace velmora::test {
namespace {

TEST(MailRouteTest, TheIdPicksTheRoute)
{
    const std::vector<std::pair<QString, MailRoute>> cases = {
        {QStringLiteral("msoutlook"), MailRoute::MsOutlook},
        {QStringLiteral("msexpress"), MailRoute::OutlookExpress},
        {QStringLiteral("undefined"), MailRoute::Undefined},
        {QStringLiteral("MSOUTLOOK"), MailRoute::Server}, // agent ids are exact
        {QStringLiteral("0312345abc"), MailRoute::Server},
        {QString(), MailRoute::Server},
    };
    for (const auto& [id, route] : cases)
        EXPECT_EQ(MailRouteForId(id), route) << id.toStdString();
}

class AgentRouteTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        platform.Outlook().AddInboxItem(
            {QStringLiteral("OL-1"), QStringLiteral("From Outlook"), QDateTime::currentDateTime(),
             SubmissionBody(QStringLiteral("ann@example.com"))});
        expressId = platform.Mapi().AddMessage(QStringLiteral("From Express"), SubmissionBody(QStringLiteral("bo@example.com")),
                                               QStringLiteral("Bo"), QStringLiteral("bo@example.com"));
        replies.push_back(Reply(QStringLiteral("cy@example.com"), QStringLiteral("Answer")));
    }

    QString expressId;
    TMailUnitList replies;
    RecordingProgress progress;
};

TEST_F(AgentRouteTest, EachAgentIdReachesItsOwnAgent)
{
    TMailUnitList list;
    for (const QString& id : {QStringLiteral("msoutlook"), QStringLiteral("msexpress")}) {
        const RouteOutcome received = ReceiveAgentMail(id, list, kMarker, false, platform);
        ASSERT_TRUE(received.ok()) << id.toStdString();
        EXPECT_TRUE(received.started);
    }
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->MessageId, QStringLiteral("OL-1"));
    EXPECT_EQ(list[1]->MessageId, expressId);

    EXPECT_TRUE(SendAgentMail(QStringLiteral("msoutlook"), replies, progress, platform).ok());
    EXPECT_EQ(platform.Outlook().sent.size(), 1u);
    EXPECT_TRUE(platform.Mapi().sent.empty());
    EXPECT_TRUE(SendAgentMail(QStringLiteral("msexpress"), replies, progress, platform).ok());
    EXPECT_EQ(platform.Mapi().sent.size(), 1u);
}

TEST_F(AgentRouteTest, OtherIdsReachNoAgent)
{
    for (const QString& id : {QStringLiteral("undefined"), QStringLiteral("0312345abc"), QString()}) {
        TMailUnitList list;
        for (const RouteOutcome& outcome : {ReceiveAgentMail(id, list, kMarker, true, platform),
                                            SendAgentMail(id, replies, progress, platform)}) {
            EXPECT_FALSE(outcome.started);
            EXPECT_EQ(outcome.result.kind, MailErrorKind::Agent);
            EXPECT_TRUE(outcome.result.text.isEmpty());
        }
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(platform.Outlook().applicationsCreated, 0);
    EXPECT_EQ(platform.Mapi().logons, 0);
    EXPECT_TRUE(progress.calls.isEmpty());
}

TEST_F(AgentRouteTest, NoAgentRunStartsWhileAnotherMailRunIsActive)
{
    const MailRunGuard running;
    ASSERT_TRUE(running.acquired());
    TMailUnitList list;
    EXPECT_FALSE(ReceiveOutlookMail(list, kMarker, true, platform));
    EXPECT_FALSE(ReceiveExpressMail(list, kMarker, true, platform));
    EXPECT_FALSE(SendOutlookMail(replies, progress, platform));
    EXPECT_FALSE(SendExpressMail(replies, progress, platform));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(platform.Outlook().applicationsCreated, 0);
    EXPECT_EQ(platform.Mapi().logons, 0);
    EXPECT_TRUE(progress.calls.isEmpty());
}

TEST(LinuxAgentPlatformTest, NoAgentIsFoundAndEveryOperationGivesFalseWithoutTouchingAnything)
{
    const LinuxMailAgentPlatform platform;
    EXPECT_EQ(DetectMailAgents(platform), InstalledMailAgents{});
    EXPECT_EQ(PrimaryMailAgent(platform), MailAgent::None);
    EXPECT_EQ(SimpleMapiFor(platform), nullptr);

    // The caller's list keeps exactly what it held.
    TMailUnitList list;
    list.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("Kept")));
    RecordingProgress progress;

    EXPECT_FALSE(ReceiveOutlookMail(list, kMarker, true, platform));
    EXPECT_FALSE(DeleteOutlookMail(QStringLiteral("any"), platform));
    EXPECT_FALSE(SendOutlookMail(list, progress, platform));
    EXPECT_FALSE(ReceiveExpressMail(list, kMarker, true, platform));
    EXPECT_FALSE(DeleteExpressMail({QStringLiteral("any")}, platform));
    EXPECT_FALSE(SendExpressMail(list, progress, platform));

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Subject, QStringLiteral("Kept"));
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_FALSE(MailRunGuard::isActive());
}

} // namespace
} // namespace velmora::test
