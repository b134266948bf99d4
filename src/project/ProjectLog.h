#pragma once

#include <QLoggingCategory>

namespace rv::project {

Q_DECLARE_LOGGING_CATEGORY(logProject)  // "rivvel.project": project save and open

}  // namespace rv::project
