#include "gcodecore/svg/SvgLog.h"

Q_LOGGING_CATEGORY(logSvg, "rivvel.svg", QtDebugMsg)
