#pragma once

#include <QLoggingCategory>

// "rivvel.networking": the plotter link's transports, queues and admission gate.
Q_DECLARE_LOGGING_CATEGORY(logNetworking)
