#include "project/ProjectLog.h"

Q_LOGGING_CATEGORY(logProject, "rivvel.project")
