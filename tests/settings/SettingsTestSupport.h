#pragma once

#include <QString>

#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"

namespace rv::test {

// Removes every settings store of the test process (native and INI) and
// clears RV_SETTINGS_INIFORMAT, so each test starts from an empty store.
void resetSettingsStores();

// Empties the stores when made and again when gone; a first member gives a
// fixture's settings objects an empty store.
struct ScopedEmptySettingsStores
{
    ScopedEmptySettingsStores() { resetSettingsStores(); }
    ~ScopedEmptySettingsStores() { resetSettingsStores(); }
};

// Path of the store file of the given format for the test application's names.
QString settingsFilePath(bool iniFormat);

}  // namespace rv::test
