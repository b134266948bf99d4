#include "text_engine/DurationText.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace text_engine {

std::string formatDuration(int milliseconds, double amount)
{
    const double seconds = milliseconds != 0 ? amount / 1000.0 : amount;
    // Beyond the clock form's reach (a broken estimate, not a real run) the
    // seconds are written as they are rather than rounded into garbage.
    constexpr double kLongestClockSeconds = 1e15;
    if (seconds < 10.0 || !(seconds < kLongestClockSeconds)) {
        std::string text;
        rv::base::appendFixedDecimals(text, 3, seconds);
        text += " Seconds";
        // Cut to 31 characters, as the huge negative amounts are.
        if (text.size() > 31)
            text.resize(31);
        return text;
    }
    // The hours form is longer than the 31 characters the seconds form is cut to.
    char buffer[64];
    const long long whole = std::llround(seconds);
    int length = 0;
    if (whole <= 59)
        length = std::snprintf(buffer, sizeof(buffer), "%02lld Seconds", whole);
    else if (whole <= 3599)
        length
            = std::snprintf(buffer, sizeof(buffer), "%lld:%02lld (Minutes, seconds)", whole / 60, whole % 60);
    else
        length = std::snprintf(buffer, sizeof(buffer), "%lld:%02lld:%02lld (Hours, minutes, seconds)",
            whole / 3600, (whole / 60) % 60, whole % 60);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, 63)));
}

}  // namespace text_engine
