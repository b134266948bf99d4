#pragma once

// Cancelling a long computation from another thread: the owner of the work
// holds a CancelFlag and hands its address down; the loops poll it.

#include <atomic>
#include <cstdint>

namespace rvsvgcore {

using CancelFlag = std::atomic<bool>;

inline bool isCancelled(const CancelFlag *flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

// Reads the flag every kStride calls only, so that a poll in the innermost
// loop costs nothing measurable; once seen, a cancel stays seen. A null flag
// never cancels.
class CancelPoll
{
public:
    static constexpr std::uint32_t kStride = 256;

    explicit CancelPoll(const CancelFlag *flag)
        : m_flag(flag)
    { }

    bool operator()()
    {
        if (m_seen || !m_flag || ++m_calls % kStride != 0)
            return m_seen;
        m_seen = m_flag->load(std::memory_order_relaxed);
        return m_seen;
    }

private:
    const CancelFlag *m_flag;
    std::uint32_t m_calls = 0;
    bool m_seen = false;
};

}  // namespace rvsvgcore
