#pragma once

#include <string_view>

#include "console/Console.h"

// Keeps the algorithms' progress lines out of the timings' output.
inline void quietConsole()
{
    class Quiet : public tracewright::console::Sink
    {
    public:
        void write_line(tracewright::console::Stream, std::string_view) override { }
    };
    static Quiet sink;
    tracewright::console::set_sink(&sink);
}
