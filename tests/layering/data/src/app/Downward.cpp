// Fixture for the include check: app may use settings.
#include "app/AppContext.h"
#include "settings/Local.h"
