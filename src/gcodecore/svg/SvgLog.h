#pragma once

#include <QLoggingCategory>

namespace rvsvgcore {

// "rivvel.svg": the SVG helpers and the document code, debug and up.
Q_DECLARE_LOGGING_CATEGORY(logSvg)

}  // namespace rvsvgcore
