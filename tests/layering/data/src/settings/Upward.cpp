// Fixture for the include check: settings sit below app.
#include "settings/Local.h"
#include "app/AppContext.h"
