#pragma once

// A parse lays its shapes out one after another in memory: fetching some way
// ahead of a walk over them keeps it from waiting for each link in turn.
// Other layouts only fetch in vain.

#include <cstdint>

namespace rvsvgcore {

class FetchAhead
{
public:
    void past(const void *record)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(record);
        if (m_fetched < at || m_fetched > at + kAheadBytes)
            m_fetched = at;
        for (; m_fetched < at + kAheadBytes; m_fetched += kLine)
            __builtin_prefetch(reinterpret_cast<const void *>(m_fetched));
    }

private:
    static constexpr std::uintptr_t kAheadBytes = 8192;
    static constexpr std::uintptr_t kLine = 64;
    std::uintptr_t m_fetched = 0;
};

}  // namespace rvsvgcore
