// The POP3 session's late decisions: a handler that hands messages on names the ones to delete
// once every message is fetched, before the store; a refusal deletes nothing.
#include "mail/pop3/Pop3Session.h"
#include "mail/transport/MailRun.h"
#include "mailsupport/QtPrinting.h"
#include "mailsupport/ScriptedLineSocket.h"
#include "Pop3Scripts.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::ScriptedLineSocket;
using namespace pop3script;

struct LateCase {
    const char* name;
    std::vector<int> late;  // what the late decisions give
    bool agree = true;      // false: they refuse with a text
    QList<int> deleted{};   // DELE commands expected, in order
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class Pop3LateDecisions : public ::testing::TestWithParam<LateCase> {};

TEST_P(Pop3LateDecisions, NameDeletionsAfterTheFetchAndBeforeTheStore)
{
    const LateCase& c = GetParam();
    QStringList script = login() + listing({40, 40, 40});
    for (int i = 1; i <= 3; ++i)
        script += fetch(i, 40, QStringLiteral("<m%1@x>").arg(i), {kMarker});
    for (int i : c.deleted)
        script += dele(i);
    script += c.agree ? kQuit : QStringList{"C: RSET", "S: +OK"} + kQuit;

    ScriptedLineSocket socket(script);
    Pop3Session session(socket, ConnectionSettings{QStringLiteral("pop.example.org"), 110}, QStringLiteral("form"),
                        kPassword);
    QStringList events;
    session.setMessageHandler([&](int index, const QByteArray&) {
        events << QStringLiteral("message %1").arg(index);
        return index == 2; // decided at once, as a handler without a worker does
    });
    session.setLateDecisions([&](std::vector<int>& toDelete, QString& error) {
        events << QStringLiteral("late");
        toDelete = c.late;
        error = QStringLiteral("A received message could not be read.");
        return c.agree;
    });
    session.setBeforeDeleteHandler([&](QString&) {
        events << QStringLiteral("store");
        return true;
    });
    const MailResult result = MailRun().run(session);

    EXPECT_EQ(result.kind, c.agree ? MailErrorKind::None : MailErrorKind::Store) << qPrintable(result.text);
    if (!c.agree) {
        EXPECT_EQ(result.text, QStringLiteral("A received message could not be read."));
    }
    QStringList expectedEvents{"message 1", "message 2", "message 3", "late"};
    if (c.agree)
        expectedEvents << "store";
    EXPECT_EQ(events, expectedEvents);
    EXPECT_EQ(socket.problems(), QStringList());
    EXPECT_TRUE(socket.scriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Session, Pop3LateDecisions,
    ::testing::Values(LateCase{"added_after_the_handler_choices_in_the_order_given", {3, 1}, true, {2, 3, 1}},
                      LateCase{"repeats_and_numbers_outside_the_mailbox_ignored", {3, 2, 0, 7, -1, 3}, true, {2, 3}},
                      LateCase{"none", {}, true, {2}},
                      LateCase{"refused_deletes_nothing_and_skips_the_store", {1, 3}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
