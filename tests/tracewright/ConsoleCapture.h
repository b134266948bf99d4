/*
 * Registers itself as the console sink on construction and reinstates the sink it replaced on
 * destruction, so nested captures must end in reverse order of creation.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"

// Collects the lines the library prints while it lives, instead of printing them.
class ConsoleCapture : public tracewright::console::Sink
{
public:
    ConsoleCapture() { previous_ = tracewright::console::set_sink(this); }
    ~ConsoleCapture() override { tracewright::console::set_sink(previous_); }
    // A copy would run a second destructor and set the saved sink once more.
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    void write_line(tracewright::console::Stream stream, std::string_view line) override
    {
        (stream == tracewright::console::Stream::Out ? out : err).emplace_back(line);
    }

    std::vector<std::string> out;
    std::vector<std::string> err;

private:
    tracewright::console::Sink *previous_ = nullptr;
};
