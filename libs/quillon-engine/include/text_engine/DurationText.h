#pragma once

// The duration text of the summaries, setup sheets and tool lists.

#include <string>

namespace text_engine {

// "5.000 Seconds", "10 Seconds", "1:00 (Minutes, seconds)" or
// "1:00:00 (Hours, minutes, seconds)", with "." whatever the process locale.
// The amount is in seconds, or in milliseconds when `milliseconds` is non-zero.
std::string formatDuration(int milliseconds, double amount);

}  // namespace text_engine
