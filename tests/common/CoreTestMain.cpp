// Test entry point for logic tests: a QCoreApplication so timers, sockets and signals work.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "DesktopSession.h"

int main(int argc, char** argv)
{
    velmora::test::LeaveDesktopSession();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
