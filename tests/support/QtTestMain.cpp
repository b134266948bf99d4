// GoogleTest main for Qt code: gives every test user folders of its own, then
// creates the application object the test executable was linked for.
#include <QCoreApplication>
#ifdef RV_TEST_APP_GUI
#include <QGuiApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

#include "rvtest/IsolatedUserFolders.h"
#include "rvtest/PrivateNetwork.h"

int main(int argc, char **argv)
{
    // Before any thread: a namespace is the calling thread's.
    rv::test::enterPrivateNetworkIfAsked();
    ::testing::InitGoogleTest(&argc, argv);
    rv::test::IsolatedUserFolders::installForEachTest();

    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));

#ifdef RV_TEST_APP_GUI
    // Without a display (a developer running one test by hand) plain Qt Quick
    // still works offscreen; GL tests need the test command's Xvfb.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
