#pragma once

#include <QLoggingCategory>

// "rivvel.svg": the SVG helpers and the document code, debug and up.
Q_DECLARE_LOGGING_CATEGORY(logSvg)
