/*
 * Defines the logging category declared in the header, once for the program.
 */
#include "project/ProjectLog.h"

namespace rv::project {

Q_LOGGING_CATEGORY(logProject, "rivvel.project")

}  // namespace rv::project
