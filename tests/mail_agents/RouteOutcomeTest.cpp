// The two route functions as their callers see them: one value tells whether the route ran and
// how it ended, whatever it met on the way (an agent that cannot be had, an agent's error, a store
// step that refuses); what is received is kept before anything is deleted at the source.
#include "AgentFixture.h"
#include "mail/agents/IncomingRoute.h"
#include "mail/agents/OutgoingRoute.h"
#include "mailsupport/RecordingProgress.h"

namespace velmora::test {
namespace {

// Builds a route row with only its id set, so which route runs depends on the id alone
// ("msoutlook", "undefined") while host, port and the other fields keep their defaults.
RSMTPHost AgentRow(const QString& id)
{
    RSMTPHost row;
    row.Id = id;
    return row;
}

class OutgoingRouteTest : public AgentTest {
protected:
    // Sends three replies; the indices reported accepted land in accepted.
    OutgoingOutcome Send(const RSMTPHost& route)
    {
        const MailUnitSource unitAt = [](size_t i) {
            return Reply(QStringLiteral("v%1@example.com").arg(i), QStringLiteral("Answer %1").arg(i));
        };
        // Asks the route to send 3 units, with an empty value for the sixth argument; the last
        // callback appends every index the route reports as accepted to accepted.
        return SendThroughRoute(route, 3, unitAt, progress, platform, {}, [this](size_t i) {
            accepted.push_back(i);
            return false; // an agent has sent everything already: this stops nothing
        });
    }

    // Records each call the route makes on it; the cannot-run test expects no call at all.
    RecordingProgress progress;
    // Filled only by the accept callback in Send, so it shows exactly which indices were reported
    // and in what order.
    std::vector<size_t> accepted;
};

TEST_F(OutgoingRouteTest, AnAgentThatTookTheListReportsEveryMessageAccepted)
{
    const OutgoingOutcome outcome = Send(AgentRow(QStringLiteral("msoutlook")));
    EXPECT_TRUE(outcome.ok()) << outcome.result.text.toStdString();
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.byAgent);
    // All three units count as accepted, in order 0, 1, 2, and the fake agent holds three sent
    // items.
    EXPECT_EQ(outcome.accepted, 3u);
    EXPECT_EQ(accepted, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(platform.Outlook().sent.size(), 3u);
}

TEST_F(OutgoingRouteTest, AnAgentErrorOnTheWayIsTheOutcomeAndReportsNothingAccepted)
{
    // The fake agent fails on its second send. The single sent item shows that the first went
    // through, yet nothing is reported as accepted.
    platform.Outlook().failSendingAt = 2;
    OutgoingOutcome outcome;
    // The agent's failure must come back inside the outcome value and not as an exception.
    ASSERT_NO_THROW(outcome = Send(AgentRow(QStringLiteral("msoutlook"))));
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.byAgent);
    EXPECT_EQ(outcome.result.kind, MailErrorKind::Agent);
    EXPECT_FALSE(outcome.result.text.isEmpty());
    EXPECT_EQ(outcome.accepted, 0u);
    EXPECT_TRUE(accepted.empty());
    EXPECT_EQ(platform.Outlook().sent.size(), 1u);
}

TEST_F(OutgoingRouteTest, ARouteThatCannotRunIsNotStartedAndShowsNothing)
{
    // noHost is a server row whose host is only blanks. portTooBig copies it with a real loopback
    // address but port 70000, above the TCP limit of 65535.
    RSMTPHost noHost;
    noHost.Id = QStringLiteral("0312345abc");
    noHost.Host = QStringLiteral("   ");
    RSMTPHost portTooBig = noHost;
    portTooBig.Host = QStringLiteral("127.0.0.1");
    portTooBig.Port = 70000;
    // With the agent marked as not installed, the "msoutlook" row cannot run either, like the two
    // bad server rows and "undefined".
    platform.SetInstalled(MailAgent::MsOutlook, false);
    for (const RSMTPHost& row : {noHost, portTooBig, AgentRow(QStringLiteral("undefined")),
                                 AgentRow(QStringLiteral("msoutlook"))}) {
        SCOPED_TRACE(row.Id.toStdString());
        const OutgoingOutcome outcome = Send(row);
        EXPECT_FALSE(outcome.started);
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.accepted, 0u);
    }
    // Checked after all four rows: none reported anything accepted, touched progress or sent a
    // message.
    EXPECT_TRUE(accepted.empty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(platform.Outlook().sent.empty());
}

class IncomingRouteTest : public AgentTest {
protected:
    // Every test starts with three Inbox items, where E1 and E3 carry a submission body and E2
    // does not. The store step logs the ids it received next to the Inbox ids at that moment, so
    // the log shows whether anything was deleted before the store ran.
    void SetUp() override
    {
        AgentTest::SetUp();
        platform.Outlook().applicationAvailable = true;
        const QDateTime when = QDateTime::currentDateTime();
        platform.Outlook().AddInboxItem({QStringLiteral("E1"), QStringLiteral("Order"), when, SubmissionBody(QStringLiteral("a@x.org"))});
        platform.Outlook().AddInboxItem({QStringLiteral("E2"), QStringLiteral("Other"), when, QStringLiteral("no marker")});
        platform.Outlook().AddInboxItem({QStringLiteral("E3"), QStringLiteral("Order"), when, SubmissionBody(QStringLiteral("b@x.org"))});
        // The store always writes "The disk is full." into error but returns storeAnswer. That
        // text becomes the outcome only when the store refuses; with true the outcome stays ok.
        steps.store = [this](const TMailUnitList& units, QString& error) {
            QStringList ids;
            for (const auto& unit : units)
                ids.append(unit->MessageId);
            events.append(QStringLiteral("store ") + ids.join(u',') + QStringLiteral(" inbox ")
                          + platform.Outlook().InboxEntryIds().join(u','));
            error = QStringLiteral("The disk is full.");
            return storeAnswer;
        };
        // starts and ends bracket the agent's work in events, so the order of the agent and the
        // store step can be checked.
        steps.agentStarts = [this] { events.append(QStringLiteral("starts")); };
        steps.agentEnds = [this] { events.append(QStringLiteral("ends")); };
    }
    IncomingOutcome Receive(const QString& id, bool deleteFlag)
    {
        RPOP3Host source;
        source.Id = id;
        // The route fills the fixture's list, which keeps the stored units so tests can count them
        // afterwards.
        return ReceiveThroughRoute(source, kMarker, deleteFlag, list, steps, platform);
    }

    IncomingRouteSteps steps;
    bool storeAnswer = true;
    QStringList events;
    TMailUnitList list;
};

// Stored first, with everything still in the Inbox; only then exactly the stored items go.
TEST_F(IncomingRouteTest, AnAgentSourceIsStoredBeforeItsAcceptedItemsAreDeleted)
{
    // Both flags run on one fixture and the Inbox is not restored between rounds. false runs first
    // and leaves E1, E2 and E3 in place, so the true round still sees all three; in the reverse
    // order the second round would find only E2.
    for (const bool deleteFlag : {false, true}) {
        SCOPED_TRACE(deleteFlag);
        events.clear();
        list.clear();
        const IncomingOutcome outcome = Receive(QStringLiteral("msoutlook"), deleteFlag);
        EXPECT_TRUE(outcome.ok()) << outcome.result.text.toStdString();
        EXPECT_TRUE(outcome.started);
        EXPECT_TRUE(outcome.deleting.ok());
        // E1 and E3 were stored while all three items were still in the Inbox; E2 has no
        // submission body and stays.
        EXPECT_EQ(events, (QStringList{"starts", "store E1,E3 inbox E1,E2,E3", "ends"}));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(platform.Outlook().InboxEntryIds(), (deleteFlag ? QStringList{"E2"} : QStringList{"E1", "E2", "E3"}));
    }
}

TEST_F(IncomingRouteTest, ARefusedStoreDeletesNothingAndIsTheOutcome)
{
    // A refused store gives kind Store with the store's own text, and all three items stay
    // although deleteFlag is true. The agent is still ended.
    storeAnswer = false;
    const IncomingOutcome outcome = Receive(QStringLiteral("msoutlook"), true);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.result.kind, MailErrorKind::Store);
    EXPECT_EQ(outcome.result.text, QStringLiteral("The disk is full."));
    EXPECT_EQ(platform.Outlook().InboxCount(), 3);
    EXPECT_EQ(events.last(), QStringLiteral("ends"));
}

TEST_F(IncomingRouteTest, AnAgentErrorWhileDeletingLeavesTheRouteOkWithTheErrorBeside)
{
    // A failed delete is kept in outcome.deleting while the route itself stays ok, and both stored
    // units remain in list.
    platform.Outlook().failDeleting = true;
    const IncomingOutcome outcome = Receive(QStringLiteral("msoutlook"), true);
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.deleting.kind, MailErrorKind::Agent);
    EXPECT_FALSE(outcome.deleting.text.isEmpty());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(events, (QStringList{"starts", "store E1,E3 inbox E1,E2,E3", "ends"}));
}

TEST_F(IncomingRouteTest, AnAgentErrorWhileReadingStoresAndDeletesNothing)
{
    // Reading fails at item 2, so the store step never runs and nothing is deleted; only starts
    // and ends are logged.
    platform.Outlook().failReadingItem = 2;
    IncomingOutcome outcome;
    ASSERT_NO_THROW(outcome = Receive(QStringLiteral("msoutlook"), true));
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.result.kind, MailErrorKind::Agent);
    EXPECT_FALSE(outcome.result.text.isEmpty());
    EXPECT_EQ(events, (QStringList{"starts", "ends"}));
    EXPECT_EQ(platform.Outlook().InboxCount(), 3);
}

TEST_F(IncomingRouteTest, ASourceThatCannotBeReadIsNotStartedAndStoresNothing)
{
    // With the inbox unavailable, both agent ids end unstarted with kind Agent, yet each still
    // logs starts and ends.
    platform.Outlook().inboxAvailable = false;
    for (const QString& id : {QStringLiteral("msoutlook"), QStringLiteral("undefined")}) {
        SCOPED_TRACE(id.toStdString());
        events.clear();
        const IncomingOutcome outcome = Receive(id, true);
        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(outcome.result.kind, MailErrorKind::Agent);
        EXPECT_EQ(events, (QStringList{"starts", "ends"}));
    }
    // A server row without usable values contacts nothing either.
    events.clear();
    // A server id whose row has no host or port is refused as input before any agent step, so
    // events, list and the Inbox stay untouched.
    const IncomingOutcome server = Receive(QStringLiteral("0312345abc"), true);
    EXPECT_FALSE(server.started);
    EXPECT_EQ(server.result.kind, MailErrorKind::RefusedInput);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(platform.Outlook().InboxCount(), 3);
}

} // namespace
} // namespace velmora::test
