#include "tools/LogCategories.h"

Q_LOGGING_CATEGORY(logTools, "rivvel.tools")
Q_LOGGING_CATEGORY(logVantor, "rivvel.vantor")
