// Runs every tst_*.qml file of this folder.
#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN(qml_components)
