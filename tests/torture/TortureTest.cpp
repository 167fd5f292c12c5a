// The kill test: the worker program runs random commands on a profile served by a real Dovecot
// and a real aiosmtpd and is killed (SIGKILL) at random moments and at planned points (the k-th
// file landing in the profile folder, the k-th store step); after each kill the profile is opened
// again and the ledger checks that nothing was lost, doubled or torn (TortureLedger.h). A clean
// final round then receives and answers everything and the totals are checked.
//
// VELMORA_TORTURE_KILLS sets the number of kills (20 by default; `make torture` runs 200),
// VELMORA_TORTURE_SEED the random seed (a new one each run by default; it is printed).

#include "TortureDriver.h"
#include "common/TemporaryHomes.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace velmora::torture {
namespace {

int EnvironmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

class TortureTest : public ::testing::Test, public test::TemporaryHomes {};

TEST_F(TortureTest, KilledCommandsLoseNothingDoubleNothingAndLeaveEveryFileWhole)
{
    if (const QString reason = test::DovecotServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << qPrintable(reason);
    const int kills = EnvironmentNumber("VELMORA_TORTURE_KILLS", 20);
    const quint32 seed = quint32(EnvironmentNumber("VELMORA_TORTURE_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
    std::cout << "VELMORA_TORTURE_SEED=" << seed << " VELMORA_TORTURE_KILLS=" << kills << std::endl;

    TortureWorld world;
    const QString problem = world.Start(300);
    ASSERT_TRUE(problem.isEmpty()) << qPrintable(problem);
    QTemporaryDir work;
    TortureDriver driver(world, QStringLiteral(VELMORA_TORTURE_WORKER), work.path(), seed);
    driver.RunKills(kills);
    driver.FinalRound();

    std::cout << qPrintable(driver.Figures()) << std::flush;
    EXPECT_GE(driver.Kills(), kills) << "the workers ended before the planned points too often";
    EXPECT_TRUE(driver.Ledger().Violations().isEmpty()) << qPrintable(driver.Ledger().Summary(3));
}

} // namespace
} // namespace velmora::torture
