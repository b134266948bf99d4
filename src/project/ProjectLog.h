#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logProject)  // "rivvel.project": project save and open
