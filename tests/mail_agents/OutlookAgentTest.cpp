// The MS Outlook route against the emulated agent: what is read from the Inbox, what is deleted
// afterwards, what goes out and how the agent's failures end each operation.
#include "AgentFixture.h"
#include "mail/agents/AgentError.h"
#include "mail/agents/OutlookAgent.h"
#include "mailsupport/RecordingProgress.h"

#include <QDateTime>

namespace velmora::test {
namespace {

const QDateTime kMonday(QDate(2026, 3, 2), QTime(9, 15, 0));

class OutlookTest : public AgentTest {
protected:
    EmulatedOutlook& outlook() { return platform.Outlook(); }
    void addItem(const QString& id, const QString& body, const QString& subject = QStringLiteral("Web form"))
    {
        outlook().AddInboxItem({id, subject, kMonday.addSecs(outlook().InboxCount() * 60), body});
    }
};

TEST_F(OutlookTest, ReceivingKeepsTheMarkedItemsAndReadsTheSenderFromTheBody)
{
    addItem(QStringLiteral("00A1"), SubmissionBody(QStringLiteral("ann@example.com")), QStringLiteral("Order"));
    addItem(QStringLiteral("00A2"), QStringLiteral("Newsletter without the marker"));
    addItem(QStringLiteral("00A3"), QStringLiteral("<html>") + SubmissionBody(QStringLiteral("bo@example.net")));
    addItem(QStringLiteral("00A4"), SubmissionBody(QStringLiteral("cy@example.com"), QStringLiteral("PROF4711")));

    TMailUnitList list;
    ASSERT_TRUE(ReceiveOutlookMail(list, kMarker, false, platform));

    ASSERT_EQ(list.size(), 2u);
    const TMailUnit& first = *list[0];
    EXPECT_EQ(first.Source, QStringLiteral("msoutlook"));
    EXPECT_EQ(first.MessageId, QStringLiteral("00A1"));
    EXPECT_EQ(first.Subject, QStringLiteral("Order"));
    EXPECT_EQ(first.Date, kMonday);
    EXPECT_EQ(first.Body, SubmissionBody(QStringLiteral("ann@example.com")));
    EXPECT_EQ(first.FromAddress, QStringLiteral("ann@example.com"));
    EXPECT_EQ(first.FromName, QStringLiteral("ann@example.com"));
    EXPECT_TRUE(first.RecipientAddress.isEmpty());
    EXPECT_TRUE(first.RecipientName.isEmpty());
    EXPECT_TRUE(first.AttachmentPath.isEmpty());
    EXPECT_EQ(list[1]->MessageId, QStringLiteral("00A3"));
    EXPECT_EQ(list[1]->FromAddress, QStringLiteral("bo@example.net"));
    // Without the delete flag the Inbox stays as it was.
    EXPECT_EQ(outlook().InboxCount(), 4);
    EXPECT_TRUE(outlook().deletedEntryIds.isEmpty());
}

TEST_F(OutlookTest, DeleteFlagRemovesOnlyTheItemsThisRunAccepted)
{
    addItem(QStringLiteral("00B1"), SubmissionBody(QStringLiteral("ann@example.com")));
    addItem(QStringLiteral("00B2"), QStringLiteral("private mail"));
    addItem(QStringLiteral("00B3"), SubmissionBody(QStringLiteral("bo@example.com")));
    addItem(QStringLiteral("00B4"), SubmissionBody(QStringLiteral("cy@example.com")));

    // A unit the caller already holds that is the same message as an Inbox item (its id and its
    // body): that item is not accepted again and so not deleted either.
    TMailUnitList list;
    auto earlier = std::make_unique<TMailUnit>();
    earlier->MessageId = QStringLiteral("00B4");
    earlier->Body = SubmissionBody(QStringLiteral("cy@example.com"));
    list.push_back(std::move(earlier));

    ASSERT_TRUE(ReceiveOutlookMail(list, kMarker, true, platform));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(outlook().deletedEntryIds, (QStringList{QStringLiteral("00B1"), QStringLiteral("00B3")}));
    EXPECT_EQ(outlook().InboxEntryIds(), (QStringList{QStringLiteral("00B2"), QStringLiteral("00B4")}));
}

TEST_F(OutlookTest, AnInboxWithoutTheMarkerGivesNothingAndLosesNothing)
{
    addItem(QStringLiteral("00C1"), SubmissionBody(QStringLiteral("ann@example.com"), QStringLiteral("prof9999")));
    addItem(QStringLiteral("00C2"), QStringLiteral("Hello"));

    TMailUnitList list;
    EXPECT_TRUE(ReceiveOutlookMail(list, kMarker, true, platform));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(outlook().InboxCount(), 2);
    EXPECT_TRUE(outlook().deletedEntryIds.isEmpty());
}

struct UnreachableCase {
    const char* label;
    bool application;
    bool mapiNamespace;
    bool inbox;
};

class OutlookUnreachableTest : public OutlookTest, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(OutlookUnreachableTest, ReceivingAndDeletingGiveFalseAndTouchNothing)
{
    addItem(QStringLiteral("00D1"), SubmissionBody(QStringLiteral("ann@example.com")));
    outlook().applicationAvailable = GetParam().application;
    outlook().namespaceAvailable = GetParam().mapiNamespace;
    outlook().inboxAvailable = GetParam().inbox;

    TMailUnitList list;
    EXPECT_FALSE(ReceiveOutlookMail(list, kMarker, true, platform));
    EXPECT_FALSE(DeleteOutlookMail(QStringLiteral("00D1"), platform));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(outlook().InboxCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Agent, OutlookUnreachableTest,
                         ::testing::Values(UnreachableCase{"NoApplication", false, true, true},
                                           UnreachableCase{"NoNamespace", true, false, true},
                                           UnreachableCase{"NoInbox", true, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OutlookTest, AnErrorWhileWalkingTheInboxReachesTheCallerAndDeletesNothing)
{
    addItem(QStringLiteral("00E1"), SubmissionBody(QStringLiteral("ann@example.com")));
    addItem(QStringLiteral("00E2"), SubmissionBody(QStringLiteral("bo@example.com")));
    addItem(QStringLiteral("00E3"), SubmissionBody(QStringLiteral("cy@example.com")));
    outlook().failReadingItem = 2;

    TMailUnitList list;
    try {
        (void)ReceiveOutlookMail(list, kMarker, true, platform);
        FAIL() << "the agent's error was swallowed";
    } catch (const MailError& e) {
        EXPECT_EQ(e.result().kind, MailErrorKind::Agent);
        EXPECT_FALSE(e.result().text.isEmpty());
    }
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(outlook().InboxCount(), 3);
}

TEST_F(OutlookTest, DeletionErrorsAfterReceivingKeepTheReceivedList)
{
    addItem(QStringLiteral("00F1"), SubmissionBody(QStringLiteral("ann@example.com")));
    addItem(QStringLiteral("00F2"), SubmissionBody(QStringLiteral("bo@example.com")));
    outlook().failDeleting = true;

    TMailUnitList list;
    EXPECT_TRUE(ReceiveOutlookMail(list, kMarker, true, platform));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(outlook().InboxCount(), 2);
}

TEST_F(OutlookTest, DeletingFindsTheItemByEntryId)
{
    addItem(QStringLiteral("00G1"), QStringLiteral("one"));
    addItem(QStringLiteral("00G2"), QStringLiteral("two"));
    addItem(QStringLiteral("00G3"), QStringLiteral("three"));

    EXPECT_FALSE(DeleteOutlookMail(QStringLiteral("00G9"), platform));
    EXPECT_FALSE(DeleteOutlookMail(QStringLiteral("00g2"), platform)); // entry ids keep their case
    EXPECT_TRUE(DeleteOutlookMail(QStringLiteral("00G2"), platform));
    EXPECT_EQ(outlook().InboxEntryIds(), (QStringList{QStringLiteral("00G1"), QStringLiteral("00G3")}));
}

TEST_F(OutlookTest, SendingGivesEveryUnitAMessageOfItsOwn)
{
    TMailUnitList list;
    list.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("Your order"), attachment));
    list.push_back(Reply(QStringLiteral("bo@example.com"), QStringLiteral("Your question")));
    list.push_back(Reply(QStringLiteral("cy@example.com"), QStringLiteral("Your visit")));
    RecordingProgress progress;

    ASSERT_TRUE(SendOutlookMail(list, progress, platform));

    const auto& sent = outlook().sent;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].to, QStringLiteral("ann@example.com"));
    EXPECT_EQ(sent[0].subject, QStringLiteral("Your order"));
    EXPECT_EQ(sent[0].body, QStringLiteral("Thank you, ann@example.com"));
    EXPECT_EQ(sent[0].attachments, QStringList{attachment});
    // Nothing of the first message carries over into the next ones.
    EXPECT_EQ(sent[1].to, QStringLiteral("bo@example.com"));
    EXPECT_TRUE(sent[1].attachments.isEmpty());
    EXPECT_EQ(sent[2].subject, QStringLiteral("Your visit"));
    EXPECT_TRUE(sent[2].attachments.isEmpty());
    EXPECT_EQ(progress.calls,
              (QStringList{QStringLiteral("MAIL SENDING|Mail sending|0"), QStringLiteral("show"),
                           QStringLiteral("MAIL SENDING|Mail sending|0"), QStringLiteral("MAIL SENDING|Mail sending|33"),
                           QStringLiteral("MAIL SENDING|Mail sending|67"), QStringLiteral("close")}));
}

TEST_F(OutlookTest, SendingThatCannotStartShowsNothing)
{
    TMailUnitList empty;
    TMailUnitList one;
    one.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("Hi")));
    RecordingProgress progress;

    EXPECT_FALSE(SendOutlookMail(empty, progress, platform));
    outlook().canCreateItems = false;
    EXPECT_FALSE(SendOutlookMail(one, progress, platform));
    outlook().canCreateItems = true;
    outlook().applicationAvailable = false;
    EXPECT_FALSE(SendOutlookMail(one, progress, platform));

    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(outlook().sent.empty());
}

struct SendFaultCase {
    const char* label;
    int failSendingAt;
    bool missingAttachment;
    size_t sentBefore;
};

class OutlookSendFaultTest : public OutlookTest, public ::testing::WithParamInterface<SendFaultCase> {};

TEST_P(OutlookSendFaultTest, AnAgentErrorClosesTheProgressAndKeepsWhatWasSent)
{
    TMailUnitList list;
    list.push_back(Reply(QStringLiteral("ann@example.com"), QStringLiteral("One")));
    list.push_back(Reply(QStringLiteral("bo@example.com"), QStringLiteral("Two"),
                         GetParam().missingAttachment ? dir.filePath(QStringLiteral("gone.pdf")) : QString()));
    list.push_back(Reply(QStringLiteral("cy@example.com"), QStringLiteral("Three")));
    outlook().failSendingAt = GetParam().failSendingAt;
    RecordingProgress progress;

    EXPECT_THROW((void)SendOutlookMail(list, progress, platform), AgentError);
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
    EXPECT_EQ(outlook().sent.size(), GetParam().sentBefore);
}

INSTANTIATE_TEST_SUITE_P(Agent, OutlookSendFaultTest,
                         ::testing::Values(SendFaultCase{"RefusedSend", 2, false, 1},
                                           SendFaultCase{"MissingAttachment", 0, true, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
