/*
 * Checks the App object that QML reads, with a modal registry as the sample service.
 * AppServices::of gives C++ the App of one engine; pointers set on it reach QML through live
 * bindings, which a small reader object exposes as properties. App only borrows the registry, so
 * either of them may end first.
 */
#include "app/AppServices.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

#include "app/RvModalRegistry.h"

namespace {

using rv::app::AppServices;

// The component may go at the end of this function; the object it made lives on and keeps its
// bindings. The caller must destroy it before the engine. Null if the QML failed.
std::unique_ptr<QObject> createReader(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport RivvelVantor\n"
                      "QtObject { property bool linked: App.modalRegistry !== null\n"
                      "  property QtObject registry: App.modalRegistry }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// What C++ fills is what QML reads, per engine; the shutdown's clearing
// reaches the bindings.
TEST(AppServices, EachEngineHasItsOwnAndBindingsSeeAnObjectGo)
{
    rv::app::RvModalRegistry registry;
    QQmlEngine engine;
    QQmlEngine other;
    AppServices &app = AppServices::of(engine);
    EXPECT_EQ(&app, &AppServices::of(engine));
    EXPECT_NE(&app, &AppServices::of(other));

    app.setModalRegistry(&registry);
    std::unique_ptr<QObject> reader = createReader(engine);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->property("linked").toBool());
    EXPECT_EQ(reader->property("registry").value<QObject *>(), &registry);
    std::unique_ptr<QObject> otherReader = createReader(other);
    ASSERT_TRUE(otherReader);
    EXPECT_FALSE(otherReader->property("linked").toBool()) << "another engine's App is unfilled";

    // Nobody touches the reader here: its bindings change only if the setter signals the new
    // value.
    app.setModalRegistry(nullptr);
    EXPECT_FALSE(reader->property("linked").toBool());
    EXPECT_EQ(reader->property("registry").value<QObject *>(), nullptr);
}

// The engine owns its App and nothing that App points at.
TEST(AppServices, AnEngineThatEndsLeavesTheObjects)
{
    rv::app::RvModalRegistry registry;
    {
        QQmlEngine engine;
        AppServices::of(engine).setModalRegistry(&registry);
        std::unique_ptr<QObject> reader = createReader(engine);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->property("linked").toBool());
    }
    EXPECT_FALSE(registry.hasBlocking()) << "still there to ask";

    QQmlEngine engine;
    auto *gone = new rv::app::RvModalRegistry;
    AppServices::of(engine).setModalRegistry(gone);
    // No setter is called this time, so App has to notice the deletion itself rather than return a
    // dangling pointer.
    delete gone;
    EXPECT_EQ(AppServices::of(engine).modalRegistry(), nullptr);
}

}  // namespace
