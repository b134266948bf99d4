/*
 * Pins the exact application version text, product name and number included.
 */
#include <gtest/gtest.h>

#include "app/AppIdentity.h"

TEST(AppIdentity, VersionTextCarriesTheBareVersion)
{
    EXPECT_EQ(rv::app::applicationVersionText(), QStringLiteral("Rivvel Vantor Software - 4.1.91"));
}
