#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// Takes the locale from the environment before any test runs, as the host
// application does (Qt sets LC_NUMERIC that way), so that the whole suite runs
// once more under a comma-decimal locale (see CMakeLists.txt).
class LocaleFromEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "");
        const char *expectComma = std::getenv("RV_EXPECT_COMMA_LOCALE");
        if (expectComma && std::strcmp(expectComma, "1") == 0) {
            ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the comma locale is missing";
        }
    }
};

const testing::Environment *const kEnvironment = testing::AddGlobalTestEnvironment(new LocaleFromEnvironment);

}  // namespace
