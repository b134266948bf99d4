#pragma once

#include <QString>

#include <ostream>

#include "rvtest/MessageCapture.h"
#include "rvtest/SignalLog.h"

// Readable Qt strings in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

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
