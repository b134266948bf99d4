/*
 * Defines the two logging categories; without a severity argument, debug output starts enabled.
 */
#include "tools/LogCategories.h"

namespace rv::tools {

Q_LOGGING_CATEGORY(logTools, "rivvel.tools")
Q_LOGGING_CATEGORY(logVantor, "rivvel.vantor")

}  // namespace rv::tools
