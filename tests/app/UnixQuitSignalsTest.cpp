/*
 * Raises SIGTERM in the test process itself, so the handler must be installed first, and waits for
 * it as a quitRequested signal.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include "app/UnixQuitSignals.h"

TEST(UnixQuitSignals, TerminationSignalBecomesAQuitRequestOnTheEventLoop)
{
    rv::app::UnixQuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.isInstalled());
    QSignalSpy spy(&quitSignals, &rv::app::UnixQuitSignals::quitRequested);

    ::raise(SIGTERM);

    ASSERT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), SIGTERM);
}
