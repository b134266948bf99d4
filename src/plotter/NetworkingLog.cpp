#include "plotter/NetworkingLog.h"

Q_LOGGING_CATEGORY(logNetworking, "rivvel.networking")
