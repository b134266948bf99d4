#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

// Switches the whole process to the German locale (decimal comma) for one test.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_FAIL() << "The locale de_DE.UTF-8 is missing; scripts/setup.sh generates it.";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};
