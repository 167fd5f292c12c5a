// A mail run owns the window: one run at a time, announced at its start and end; what the user
// picks is refused while a run holds the slot, while the commands a command runs in turn still
// run; closing the window during a run asks first and, on "ok", asks the run to stop.
#include "ShellFixture.h"

#include "mail/transport/MailRunState.h"
#include "foundation/ProfileStore.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>

namespace velmora::test {
namespace {

// Holds the run slot for its scope, as MailRunGuard does for a mail run.
class HeldRun {
public:
    HeldRun() : held_(MailRunState::Instance().TryBegin()) {}
    ~HeldRun() { End(); }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;
    void End()
    {
        if (held_)
            MailRunState::Instance().End();
        held_ = false;
    }
    [[nodiscard]] bool Held() const { return held_; }

private:
    bool held_;
};

TEST(MailRunStateTest, OneRunAtATimeEachStartAndEndAnnouncedOnce)
{
    MailRunState& run = MailRunState::Instance();
    QSignalSpy started(&run, &MailRunState::started);
    QSignalSpy ended(&run, &MailRunState::ended);
    {
        HeldRun first;
        ASSERT_TRUE(first.Held());
        EXPECT_TRUE(run.IsActive());
        HeldRun second;
        EXPECT_FALSE(second.Held()) << "a second run must not start while one runs";
        second.End();
        EXPECT_TRUE(run.IsActive()) << "a guard that got nothing frees nothing";
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(ended.count(), 0);
    }
    EXPECT_FALSE(run.IsActive());
    EXPECT_EQ(ended.count(), 1);
    run.End();
    EXPECT_EQ(ended.count(), 1) << "no end without a run";
    HeldRun again;
    EXPECT_TRUE(again.Held());
    EXPECT_EQ(started.count(), 2);
}

TEST(MailRunStateTest, CancelIsAskedOnlyOfARunInProgressAndOnlyForThatRun)
{
    MailRunState& run = MailRunState::Instance();
    QSignalSpy cancels(&run, &MailRunState::cancelRequested);
    run.RequestCancel();
    EXPECT_EQ(cancels.count(), 0);
    EXPECT_FALSE(run.CancelAsked());
    {
        HeldRun held;
        run.RequestCancel();
        EXPECT_EQ(cancels.count(), 1);
        EXPECT_TRUE(run.CancelAsked());
    }
    HeldRun next;
    EXPECT_FALSE(run.CancelAsked()) << "a cancel belongs to the run it was asked of";
}

TEST(CommandRegistryRunTest, UserCommandIsRefusedDuringARunWhileNestedCommandsRun)
{
    CommandRegistry registry;
    QStringList ran;
    registry.Add("actInner", "Inner", 1, [&] { ran.append("inner"); });
    registry.Add("actOuter", "Outer", 2, [&] {
        ran.append("outer");
        registry.Run("actInner");
    });
    registry.Add("actOff", "Off", 3, [&] { ran.append("off"); });
    registry.SetEnabled("actOff", false);

    EXPECT_FALSE(registry.RunByUser("actOff")) << "a disabled command does nothing whoever runs it";
    {
        HeldRun held;
        for (const char* name : {"actInner", "actOuter", "actOff", "actUnknown"})
            EXPECT_FALSE(registry.RunByUser(name)) << name;
        EXPECT_TRUE(ran.isEmpty());
        // A command running inside the run (the run's own command) still runs its commands.
        EXPECT_TRUE(registry.Run("actOuter"));
        EXPECT_EQ(ran, QStringList({"outer", "inner"}));
        EXPECT_TRUE(registry.Find("actOuter")->enabled) << "the registry keeps each command's own state";
    }
    ran.clear();
    EXPECT_TRUE(registry.RunByUser("actOuter"));
    EXPECT_EQ(ran, QStringList({"outer", "inner"}));
}

class MailRunShellTest : public ShellFixture {};

// Every command of the shell picked by the user during a run does nothing: no page, no message,
// no window closed (the exit command included).
TEST_F(MailRunShellTest, NoShellCommandRunsForTheUserDuringARun)
{
    WriteStore({}, {ProfileLine("p1", "Shop")});
    startup.LoadState();
    HeldRun held;
    for (const QString& name : commands.Names())
        EXPECT_FALSE(commands.RunByUser(name)) << name.toStdString();
    EXPECT_TRUE(messages.calls.isEmpty()) << MessageTexts().join(u'|').toStdString();
    EXPECT_FALSE(view.page.has_value());
    EXPECT_FALSE(shell.ActiveMode().has_value());
    EXPECT_EQ(view.closeCount, 0);
    EXPECT_TRUE(desktop.documents.isEmpty());
    EXPECT_TRUE(help.topics.isEmpty());
}

// Answers from a script; each answer may do something first (the run ending meanwhile).
class ActingMessages : public ScriptedMessages {
public:
    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text) override
    {
        if (onAsk)
            onAsk();
        return ScriptedMessages::GetAnswer(kind, caption, text);
    }
    std::function<void()> onAsk;
};

struct CloseCase {
    const char* label;
    bool running;
    const char* answer;
    bool runEndsWhileAsking;
    CloseDecision decision;
    bool asked;
    bool cancelled;
};

class CloseDuringRunTest : public ::testing::TestWithParam<CloseCase>, public ShellStack<ActingMessages> {};

TEST_P(CloseDuringRunTest, ClosingAsksDuringARunAndCancelsItOnOk)
{
    const CloseCase& c = GetParam();
    MailRunState& run = MailRunState::Instance();
    QSignalSpy cancels(&run, &MailRunState::cancelRequested);
    HeldRun held;
    if (!c.running)
        held.End();
    if (c.runEndsWhileAsking)
        messages.onAsk = [&held] { held.End(); };
    messages.answers = {QString::fromLatin1(c.answer)};

    EXPECT_EQ(shell.DecideClose(), c.decision);

    ASSERT_EQ(messages.calls.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(messages.calls.at(0).kind, "question");
        EXPECT_EQ(messages.calls.at(0).caption, "CONFIRMATION REQUIRED");
        EXPECT_EQ(messages.calls.at(0).text, "A mail run is in progress. Cancel it and close Velmora?");
    }
    EXPECT_EQ(cancels.count(), c.cancelled ? 1 : 0);
    EXPECT_EQ(run.IsActive() && run.CancelAsked(), c.cancelled);
    EXPECT_EQ(view.closeCount, 0) << "the window closes itself; deciding closes nothing";
    EXPECT_FALSE(QFile::exists(ProgramFilePath(StoreFileName::GeneralSet))) << "closing writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseDuringRunTest,
    ::testing::Values(CloseCase{"NoRun", false, "ok", false, CloseDecision::Now, false, false},
                      CloseCase{"RunAnsweredCancel", true, "cancel", false, CloseDecision::Stay, true, false},
                      CloseCase{"RunAnsweredOk", true, "ok", false, CloseDecision::AfterRun, true, true},
                      CloseCase{"RunEndedWhileAsking", true, "ok", true, CloseDecision::AfterRun, true, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

} // namespace
} // namespace velmora::test
