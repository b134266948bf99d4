#pragma once

#include <QLoggingCategory>

namespace rv::plotter {

// "rivvel.networking": the plotter link's transports, queues and admission gate.
Q_DECLARE_LOGGING_CATEGORY(logNetworking)

}  // namespace rv::plotter
