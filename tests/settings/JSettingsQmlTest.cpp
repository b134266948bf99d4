// QML reaches the settings as App.settings.
#include "settings/JSettings.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

#include "SettingsTestSupport.h"
#include "app/AppServices.h"

namespace {

using rv::test::SignalLog;

// Checks that QML can bind to, assign and call the settings through App.settings. The fixture
// hands its JSettings to the engine's AppServices and creates this object, whose bindings copy
// settings into plain properties. Tests change a setting from C++ or through the QML functions,
// then compare the properties, the logged signals and the count of unit changes.
constexpr char kQml[] = R"(
import QtQml
import RivvelVantor
QtObject {
    property bool units: App.settings.unitsInMM
    property int uiScale: App.settings.uiScalePercent
    property real minDrawspace: App.settings.minDrawspacePercent
    property int unitsChanges: 0
    onUnitsChanged: unitsChanges += 1
    function assignUnits(value) { App.settings.unitsInMM = value }
    function assignUiScale(value) { App.settings.uiScalePercent = value }
    function callSetNumPens(value) { App.settings.setNumPens(value) }
}
)";

class JSettingsQml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::test::resetSettingsStores();
        // Has to come before create(), which evaluates the App.settings bindings.
        rv::app::AppServices::of(engine).setSettings(&settings);
        QQmlComponent component(&engine);
        component.setData(kQml, QUrl(QStringLiteral("qrc:/SettingsBinding.qml")));
        root.reset(component.create());
        // A fatal failure in SetUp keeps the test body from running, so no test uses a null root.
        ASSERT_TRUE(root) << component.errorString().toStdString();
    }

    // Untyped QML function parameters arrive as QVariant, so the argument has to be passed as one
    // for the method to be found.
    void call(const char *function, const QVariant &value)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(root.get(), function, Q_ARG(QVariant, value)));
    }

    // Members are destroyed in reverse order: root, then the engine, then the settings, so no
    // binding outlives what it reads.
    rv::settings::JSettings settings {nullptr, rv::settings::FeatureLevel::Public};
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
};

TEST_F(JSettingsQml, BindingsFollowTheSettings)
{
    EXPECT_FALSE(root->property("units").toBool());
    settings.setUnitsInMM(true);
    EXPECT_TRUE(root->property("units").toBool());
    EXPECT_FLOAT_EQ(root->property("minDrawspace").toFloat(), 0.05f);
}

TEST_F(JSettingsQml, AssigningTheCurrentValueEmitsNothing)
{
    settings.setUnitsInMM(true);
    const int changes = root->property("unitsChanges").toInt();
    SignalLog log(&settings);

    call("assignUnits", true);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(root->property("unitsChanges").toInt(), changes);

    call("assignUnits", false);
    EXPECT_EQ(log.entries(), QStringList {"unitsInMMChanged(false)"});
    EXPECT_FALSE(root->property("units").toBool());
    EXPECT_EQ(root->property("unitsChanges").toInt(), changes + 1);
}

TEST_F(JSettingsQml, SettersAreCallableAndTheInterfaceScaleReadsOneHundredAtThePublicLevel)
{
    call("callSetNumPens", 3);
    EXPECT_EQ(settings.numPens(), 3);

    // The write is stored although the Public level keeps reading 100.
    call("assignUiScale", 90);
    EXPECT_EQ(settings.value(QStringLiteral("v0/view/uiScalePercent")).toInt(), 90);
    EXPECT_EQ(root->property("uiScale").toInt(), 100);
}

}  // namespace
