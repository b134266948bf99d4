#pragma once

// Puts a value back as it was when the scope ends, however it ends, so an
// exception leaving a walk keeps the walker's counters consistent.

#include <utility>

namespace text_engine::detail {

template <typename T> class RestoreOnExit
{
public:
    explicit RestoreOnExit(T &value)
        : value_(value)
        , saved_(value)
    { }
    RestoreOnExit(const RestoreOnExit &) = delete;
    RestoreOnExit &operator=(const RestoreOnExit &) = delete;
    ~RestoreOnExit() { value_ = std::move(saved_); }

private:
    T &value_;
    T saved_;
};

}  // namespace text_engine::detail
