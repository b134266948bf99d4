#pragma once

#include <QLoggingCategory>

namespace rv::renderer {

// "rivvel.renderer": the page preview, info and up.
Q_DECLARE_LOGGING_CATEGORY(logRenderer)

}  // namespace rv::renderer
