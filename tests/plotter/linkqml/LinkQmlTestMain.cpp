// Runs the tst_*.qml files of this folder with the QML types registered as
// the application registers them.
#include <QtQuickTest/quicktest.h>

#include "app/AppContext.h"

class LinkQmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { rv::app::AppContext::registerQmlTypes(); }
};

QUICK_TEST_MAIN_WITH_SETUP(link_qml, LinkQmlSetup)

#include "LinkQmlTestMain.moc"
