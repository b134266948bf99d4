// The build flavour as QML sees it.
#include "settings/FeatureLevel.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {

TEST(FeatureLevel, ConstantPropertiesAndLevelsForQml)
{
    const rv::settings::FeatureLevel level;
    EXPECT_EQ(level.current(), rv::settings::FeatureLevel::kCurrent);
    // Reading by name goes through the meta-object, as QML does. An unknown name would give an
    // invalid QVariant, which converts to 0 or false.
    EXPECT_EQ(level.property("current").toInt(), RV_FEATURE_LEVEL);
    EXPECT_EQ(level.property("templateEditor").toBool(), rv::settings::kTemplateEditorEnabled);

    const QMetaObject &meta = rv::settings::FeatureLevel::staticMetaObject;
    // Constant properties need no change signal for QML bindings.
    EXPECT_TRUE(meta.property(meta.indexOfProperty("current")).isConstant());
    EXPECT_TRUE(meta.property(meta.indexOfProperty("templateEditor")).isConstant());
    const QMetaEnum levels = QMetaEnum::fromType<rv::settings::FeatureLevel::Level>();
    // keyToValue() gives -1 for an unknown key, so a renamed level fails here.
    EXPECT_EQ(levels.keyToValue("Public"), 0);
    EXPECT_EQ(levels.keyToValue("Private"), 1);
    EXPECT_EQ(levels.keyToValue("Dev"), 2);
}

}  // namespace
