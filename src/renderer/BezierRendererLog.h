#pragma once

#include <QLoggingCategory>

// "rivvel.renderer": the page preview, info and up.
Q_DECLARE_LOGGING_CATEGORY(logRenderer)
