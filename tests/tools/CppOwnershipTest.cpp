#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolModel.h"

namespace {

// Runs a script that takes the object from an invokable and drops it, then
// lets the collector and the deferred deletes run.
void handToQmlAndCollect(QObject *source, const char *script)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("source"), source);
    QQmlComponent component(&engine);
    component.setData(
        QByteArray("import QtQml\nQtObject { Component.onCompleted: { ") + script + " } }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    object.reset();
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// A well's colour and a duplicated tool reach QML parentless from
// invokables; the application's marking keeps the collector off them.
TEST(CppOwnership, ParentlessObjectsHandedToQmlOutliveTheCollector)
{
    rv::app::AppContext::registerQmlTypes();

    rv::tools::RvPaletteWrapper palette;
    palette.addLocation(1, 2);
    QPointer<rv::tools::RvColor> colour = palette.getLocationColor(0);
    ASSERT_TRUE(colour);
    handToQmlAndCollect(&palette, "for (let i = 0; i < 3; ++i) source.getLocationColor(0).a;");
    EXPECT_TRUE(colour);
    EXPECT_EQ(palette.getLocationColor(0), colour.data());

    rv::tools::RvTool original;
    rv::tools::RvToolModel model;
    model.addTool(&original);
    ASSERT_TRUE(model.duplicateToolWithinGrouping(&original));
    std::unique_ptr<rv::tools::RvTool> owned(model.getTool(1));
    QPointer<rv::tools::RvTool> copy = owned.get();
    handToQmlAndCollect(&model, "for (let i = 0; i < 3; ++i) source.getTool(1).name;");
    EXPECT_TRUE(copy);
    if (!copy)
        (void)owned.release();  // already deleted by the collector
    EXPECT_EQ(model.getTool(1), copy.data());
    model.clear();
}
