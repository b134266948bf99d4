/*
 * Defines the logging category once for all users of its declaration.
 */
#include "plotter/NetworkingLog.h"

namespace rv::plotter {

Q_LOGGING_CATEGORY(logNetworking, "rivvel.networking")

}  // namespace rv::plotter
