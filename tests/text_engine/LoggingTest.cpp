#include "Logging.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace text_engine;

namespace {

// The switch is read once per process, so each value is tried in a process
// of its own.
TEST(LogSwitch, CategoriesNamedInTheEnvironment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char *value;
        bool enabled;
    };
    const Case cases[] = {
        {"all", true},
        {"fonts, x", true},
        {" ,fonts\t", true},
        {"FONTS", false},
        {"fonts all", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EXIT(
            {
                ::setenv("TEXT_ENGINE_LOG", c.value, 1);
                const bool first = detail::logEnabled(detail::LogCategory::Fonts);
                ::setenv("TEXT_ENGINE_LOG", c.enabled ? "" : "all", 1);
                const bool later = detail::logEnabled(detail::LogCategory::Fonts);
                std::exit(first == c.enabled && later == first ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace
