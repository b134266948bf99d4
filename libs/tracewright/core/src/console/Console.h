#pragma once

#include <string_view>

namespace tracewright::console {

enum class Stream {
    Out,
    Err,
};

// Receives every line the library prints. Calls are serialised, so a sink
// needs no lock of its own.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void write_line(Stream stream, std::string_view line) = 0;
};

// Writes one line (a line end is added) to standard output or standard error
// and flushes it; or hands it to the installed sink.
void write_out(std::string_view line);
void write_err(std::string_view line);

// Installs a sink in place of the standard streams (null restores them) and
// returns the one it replaces.
Sink *set_sink(Sink *sink);

}  // namespace tracewright::console
