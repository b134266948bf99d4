/*
 * Defines the logSvg category, with debug messages on by default.
 */
#include "gcodecore/svg/SvgLog.h"

namespace rvsvgcore {

Q_LOGGING_CATEGORY(logSvg, "rivvel.svg", QtDebugMsg)

}  // namespace rvsvgcore
