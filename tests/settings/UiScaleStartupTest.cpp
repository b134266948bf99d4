// The interface scale applied through the environment before the GUI starts.
#include "settings/UiScaleStartup.h"

#include "settings/FeatureLevel.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "SettingsTestSupport.h"

namespace {

constexpr char kScaleFactor[] = "QT_SCALE_FACTOR";

// The two variables the start-up code reads and writes; an empty optional means the variable is
// not set, which is a different state from set but empty.
struct Environment
{
    std::optional<QByteArray> scaleFactor;
    std::optional<QByteArray> marker;
};

// Unsets a variable whose optional is empty, so a value left from an earlier case cannot leak into
// this one.
void setEnvironment(const Environment &env)
{
    env.scaleFactor ? qputenv(kScaleFactor, *env.scaleFactor) : qunsetenv(kScaleFactor);
    env.marker ? qputenv(rv::settings::kUiScaleMarkerEnv, *env.marker)
               : qunsetenv(rv::settings::kUiScaleMarkerEnv);
}

Environment currentEnvironment()
{
    Environment env;
    // qgetenv returns an empty array both for an unset and for an empty variable, so presence is
    // asked for first.
    if (qEnvironmentVariableIsSet(kScaleFactor))
        env.scaleFactor = qgetenv(kScaleFactor);
    if (qEnvironmentVariableIsSet(rv::settings::kUiScaleMarkerEnv))
        env.marker = qgetenv(rv::settings::kUiScaleMarkerEnv);
    return env;
}

struct UiScaleCase
{
    const char *what;
    int featureLevel;
    int stored;
    Environment before;
    Environment after;
    int effectivePercent;
    bool developerOverride;
};

void PrintTo(const UiScaleCase &c, std::ostream *os)
{
    *os << c.what;
}

class UiScaleStartupCases : public ::testing::TestWithParam<UiScaleCase>
{
protected:
    // The environment belongs to the whole process, so both variables are removed before the next
    // test runs.
    void TearDown() override { setEnvironment({}); }
};

// The marker tells a factor set from the settings from one the user set. With "0.85" and marker
// "1", a stored 90 replaces the factor by "0.9", and a stored 100 removes both variables. With
// "1.25" and no marker the factor stays, and 125 is reported as a developer override; "0.875" is
// 87.5 % and is reported as 88. A factor that is no number is kept too, but counts as 100.
TEST_P(UiScaleStartupCases, SetsTheEnvironmentAndReportsTheEffectiveScale)
{
    const UiScaleCase &c = GetParam();
    setEnvironment(c.before);

    const rv::settings::UiScaleStartup result
        = rv::settings::applyUiScaleStartupEnv(c.stored, c.featureLevel);

    EXPECT_EQ(result.effectivePercent, c.effectivePercent);
    EXPECT_EQ(result.developerOverride, c.developerOverride);
    // Read back after the call and compared as optionals, so a variable left set but empty does
    // not pass for a removed one.
    const Environment after = currentEnvironment();
    EXPECT_EQ(after.scaleFactor, c.after.scaleFactor);
    EXPECT_EQ(after.marker, c.after.marker);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, UiScaleStartupCases, ::testing::Values(
    UiScaleCase{"stored100", rv::settings::FeatureLevel::Private, 100, {}, {}, 100, false},
    UiScaleCase{"stored85", rv::settings::FeatureLevel::Private, 85, {}, {"0.85", "1"}, 85, false},
    UiScaleCase{"stored75", rv::settings::FeatureLevel::Private, 75, {}, {"0.75", "1"}, 75, false},
    UiScaleCase{"relaunchNow90", rv::settings::FeatureLevel::Private, 90, {"0.85", "1"}, {"0.9", "1"}, 90, false},
    UiScaleCase{"relaunchNow100", rv::settings::FeatureLevel::Private, 100, {"0.85", "1"}, {}, 100, false},
    UiScaleCase{"userFactorWins", rv::settings::FeatureLevel::Private, 85, {"1.25", {}}, {"1.25", {}}, 125, true},
    UiScaleCase{"userFactorHalfRoundsAway", rv::settings::FeatureLevel::Private, 100, {"0.875", {}}, {"0.875", {}}, 88, true},
    UiScaleCase{"userFactorNotANumber", rv::settings::FeatureLevel::Private, 85, {"big", {}}, {"big", {}}, 100, true},
    UiScaleCase{"storedNotAllowed", rv::settings::FeatureLevel::Private, 110, {}, {}, 100, false},
    UiScaleCase{"publicIgnoresStored", rv::settings::FeatureLevel::Public, 85, {}, {}, 100, false},
    UiScaleCase{"publicRemovesInheritedMarker", rv::settings::FeatureLevel::Public, 85, {"0.85", "1"}, {}, 100, false},
    UiScaleCase{"publicKeepsUserFactor", rv::settings::FeatureLevel::Public, 85, {"1.5", {}}, {"1.5", {}}, 150, true}),
    [](const auto &info) { return std::string(info.param.what); });
// clang-format on

TEST(UiScaleStartup, NotAllowedStoredValueIsReported)
{
    // Has to exist before the call below, or the warning would go by without being captured.
    rv::test::MessageCapture messages;
    EXPECT_EQ(rv::settings::resolveUiScale(110, QString(), false), std::nullopt);
    EXPECT_TRUE(messages.contains(QStringLiteral("Ignoring interface scale 110 %: not an allowed value")));
}

TEST(UiScaleStartup, AllowedTable)
{
    EXPECT_EQ(rv::settings::allowedUiScalePercents, (std::array<int, 4> {75, 85, 90, 100}));
    EXPECT_TRUE(rv::settings::isAllowedUiScalePercent(90));
    // 80 lies between two allowed values, so a mere range check would not pass here.
    EXPECT_FALSE(rv::settings::isAllowedUiScalePercent(80));
    EXPECT_STREQ(rv::settings::kUiScaleMarkerEnv, "RV_UI_SCALE_FROM_SETTINGS");
}

}  // namespace
