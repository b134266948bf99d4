#pragma once

// The main window as the process entry hands it over, on a test-mode context.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/ApplicationEntry.h"
#include "app/FileDialogRows.h"
#include "app/FileOpenEventHandler.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/RvModalRegistry.h"
#include "app/RvRelaunchRequest.h"
#include "app/SessionLogger.h"
#include "rvtest/WindowActivation.h"

// By object name among the object's children and, for items, the items
// drawn inside it (views create their delegates there).
inline QObject *findNamed(QObject *object, const QString &name)
{
    if (!object)
        return nullptr;
    QObjectList below = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        // An item is often both an object child and a visual child: visiting it
        // twice per level would double the walk at every depth.
        for (QQuickItem *child : item->childItems()) {
            if (child->parent() != object)
                below.append(child);
        }
    }
    for (QObject *child : std::as_const(below)) {
        if (child->objectName() == name)
            return child;
    }
    for (QObject *child : std::as_const(below)) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

class MainWindowFixture : public testing::Test
{
protected:
    // How long a window may take to be exposed or activated: the main window
    // builds its hidden views right after its first frame, and a loaded
    // machine stretches that well past Qt's five-second default.
    static constexpr int kWindowWaitMs = 20000;

    void SetUp() override
    {
        rv::app::AppContext::registerQmlTypes();
        context->fillAppServices(engine);
        rv::app::AppServices &app = rv::app::AppServices::of(engine);
        app.setNetworkManager(entryObjects.networkManager);
        app.setPlotterDiscovery(entryObjects.plotterDiscovery);
        app.setVantorJobQueue(entryObjects.vantorJobQueue);
        app.setFileOpenHandler(&fileOpenHandler);
        app.setModalRegistry(&registry);
        app.setVersionUpdater(&updater);
        app.setUrlOpener(&opener);
        app.setRelaunchRequest(&relaunch);
        app.setSessionLogger(&logger);
        const QUrl mainQml(QString::fromLatin1(rv::app::kMainQmlUrl));
        rv::app::installFileDialogRows(engine, mainQml);
        QQmlComponent component(&engine, mainQml);
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // A test engine has no incubation controller: the contents the
        // window makes after its first frame are finished here.
        QMetaObject::invokeMethod(root.get(), "completeWindow");
    }

    // For tests that look at or click into the window: waits until it is on screen.
    void waitForWindowShown()
    {
        window = qobject_cast<QQuickWindow *>(root.get());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    }

    // Gives a window the keyboard, however often another test's window takes it.
    void activate(QWindow *target) { ASSERT_TRUE(rv::test::activateWindow(target, kWindowWaitMs)); }

    // A left click in the middle of the item, as a user makes it.
    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        ASSERT_TRUE(target->isEnabled()) << target->objectName().toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // Types into a card's field, as the user does, and finishes the edit with Return.
    void typeIntoField(const QString &field, const QString &text)
    {
        QQuickItem *input
            = qobject_cast<QQuickItem *>(findNamed(findNamed(root.get(), field), QStringLiteral("input")));
        ASSERT_TRUE(input) << field.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->isVisible() && input->width() > 0; }, 15000));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 15000)) << field.toStdString();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }

    // Answers the batch's folder picker, once it shows, with `path`, as
    // picking the folder and pressing its button do.
    void pickBatchFolder(const QString &path)
    {
        QObject *picker = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
        ASSERT_TRUE(picker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }, 15000));
        picker->setProperty("selectedFolder", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(picker, "close");
        QMetaObject::invokeMethod(picker, "accepted");
    }

    // Evaluates a QML expression in the window's context; an error fails the test.
    QVariant evaluate(const QString &expression) const
    {
        QQmlExpression qml(qmlContext(root.get()), root.get(), expression);
        const QVariant value = qml.evaluate();
        EXPECT_FALSE(qml.hasError()) << expression.toStdString() << ": "
                                     << qml.error().toString().toStdString();
        return value;
    }

    // A test's own objects where the process entry makes them (the link
    // manager, the discovery, the queue); those left null read null in QML.
    struct EntryObjects
    {
        rv::plotter::JNetworkManager *networkManager = nullptr;
        rv::plotter::JPlotterDiscovery *plotterDiscovery = nullptr;
        rv::queue::RvVantorJobQueue *vantorJobQueue = nullptr;
    };
    EntryObjects entryObjects;
    std::unique_ptr<rv::app::AppContext> context
        = rv::app::AppContext::create({.testMode = true, .version = "4.1.91"});
    rv::app::FileOpenEventHandler fileOpenHandler;
    rv::app::RvModalRegistry registry;
    rv::app::RvRelaunchRequest relaunch {QStringLiteral("/nonexistent/RivvelVantor")};
    rv::app::JVersionUpdater updater {"4.1.91"};
    rv::app::JUrlOpener opener;
    rv::app::SessionLogger logger {QString()};
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
};
