#pragma once

// Sets TEXT_ENGINE_BLOCK_LIVE_SCRIPTALIZER for one scope (null unsets it) and
// puts back what the test run had set.

#include <cstdlib>
#include <optional>
#include <string>

namespace text_engine::sim {

class BlockingVariable
{
public:
    explicit BlockingVariable(const char *value)
    {
        if (const char *old = std::getenv(kName))
            m_old = old;
        if (value)
            ::setenv(kName, value, 1);
        else
            ::unsetenv(kName);
    }
    ~BlockingVariable()
    {
        if (m_old)
            ::setenv(kName, m_old->c_str(), 1);
        else
            ::unsetenv(kName);
    }
    BlockingVariable(const BlockingVariable &) = delete;
    BlockingVariable &operator=(const BlockingVariable &) = delete;

private:
    static constexpr char kName[] = "TEXT_ENGINE_BLOCK_LIVE_SCRIPTALIZER";
    std::optional<std::string> m_old;
};

}  // namespace text_engine::sim
