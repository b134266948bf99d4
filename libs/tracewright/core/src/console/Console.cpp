/*
 * Sends each line to the installed sink or a standard stream, with one mutex guarding both output
 * and sink changes.
 */
#include "console/Console.h"

#include <iostream>
#include <mutex>

namespace tracewright::console {

namespace {

std::mutex &consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink *installedSink = nullptr;

void write(Stream stream, std::string_view line)
{
    // Pool workers print too: one line at a time, never interleaved.
    const std::lock_guard lock(consoleMutex());
    if (installedSink) {
        // Runs with the mutex held, so a sink must not call write_out, write_err or set_sink: the
        // mutex isn't recursive.
        installedSink->write_line(stream, line);
        return;
    }
    std::ostream &out = stream == Stream::Out ? std::cout : std::cerr;
    out << line << '\n' << std::flush;
}

}  // namespace

void write_out(std::string_view line)
{
    write(Stream::Out, line);
}

void write_err(std::string_view line)
{
    write(Stream::Err, line);
}

Sink *set_sink(Sink *sink)
{
    // Waits for a line in progress, so the replaced sink gets no calls after this returns.
    const std::lock_guard lock(consoleMutex());
    Sink *previous = installedSink;
    installedSink = sink;
    return previous;
}

}  // namespace tracewright::console
