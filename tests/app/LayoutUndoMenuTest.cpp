// The main window's Edit menu undoes layout changes, and several files opened
// at once become a file batch, on the real window over a test-mode context.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/FileOpenEventHandler.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/RvModalRegistry.h"
#include "app/RvRelaunchRequest.h"
#include "app/SessionLogger.h"
#include "app/ShellQmlTypes.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

namespace {

QByteArray drawing(const char *colour)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                      "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\"")
        + colour + "\" fill=\"none\"/></svg>";
}

class LayoutUndoMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::AppContext::registerQmlTypes();
        rv::registerShellQmlTypes();
        context->setContextProperties(engine);
        QQmlContext *qml = engine.rootContext();
        qml->setContextProperty("fileOpenHandler", &fileOpenHandler);
        qml->setContextProperty("modalRegistry", &registry);
        qml->setContextProperty("relaunchRequest", &relaunch);
        qml->setContextProperty("VersionUpdater", &updater);
        qml->setContextProperty("urlOpener", &opener);
        qml->setContextProperty("sessionLogger", &logger);
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(RV_QML_DIR "/main.qml")));
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
    }

    QVariant evaluate(const QString &expression) const
    {
        QQmlExpression qml(qmlContext(root.get()), root.get(), expression);
        const QVariant value = qml.evaluate();
        EXPECT_FALSE(qml.hasError()) << expression.toStdString() << ": "
                                     << qml.error().toString().toStdString();
        return value;
    }
    QObject *action(const char *name) const { return root->findChild<QObject *>(QLatin1String(name)); }
    QString text(const char *name) const { return action(name)->property("text").toString(); }
    bool enabled(const char *name) const { return action(name)->property("enabled").toBool(); }

    QTemporaryDir folder;
    std::unique_ptr<rv::AppContext> context = rv::AppContext::create({.testMode = true, .version = "4.1.91"});
    rv::FileOpenEventHandler fileOpenHandler;
    rv::RvModalRegistry registry;
    rv::RvRelaunchRequest relaunch {QStringLiteral("/nonexistent/RivvelVantor")};
    rv::JVersionUpdater updater {"4.1.91"};
    rv::JUrlOpener opener;
    rv::SessionLogger logger {QString()};
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
};

TEST_F(LayoutUndoMenuTest, ABatchThenAPaperChangeIsUndoneFromTheEditMenu)
{
    svgConverter &converter = *context->converter();
    JSettings &settings = *converter.settings();
    QStringList paths;
    for (const char *colour : {"#ff0000", "#00ff00", "#0000ff"}) {
        paths << folder.filePath(QStringLiteral("%1.svg").arg(QLatin1String(colour + 1)));
        rv::test::writeFileBytes(paths.last(), drawing(colour));
    }
    emit fileOpenHandler.folderOpenRequested(paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == 3; }, 20000));
    EXPECT_EQ(converter.documentMode(), svgConverter::FileBatch);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(text("undoLayoutAction"), "Undo");
    EXPECT_FALSE(enabled("undoLayoutAction"));

    const float paperBefore = settings.paperXuser();
    const float paperAfter = paperBefore > 200 ? paperBefore - 50 : paperBefore + 50;
    evaluate(QStringLiteral("layoutEdits.paperXuser = %1").arg(paperAfter));
    EXPECT_FLOAT_EQ(settings.paperXuser(), paperAfter);
    EXPECT_EQ(text("undoLayoutAction"), "Undo Paper Size");
    ASSERT_TRUE(enabled("undoLayoutAction"));

    QMetaObject::invokeMethod(action("undoLayoutAction"), "trigger");
    EXPECT_FLOAT_EQ(settings.paperXuser(), paperBefore);
    EXPECT_EQ(text("redoLayoutAction"), "Redo Paper Size");
    EXPECT_EQ(text("undoLayoutAction"), "Undo");

    // A focused text field keeps the shortcut for its own typing.
    evaluate(
        "Qt.createQmlObject('import QtQuick; TextInput { objectName: \"probeField\" }', root.contentItem)");
    QObject *field = root->findChild<QObject *>("probeField");
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    EXPECT_FALSE(enabled("redoLayoutAction"));
}

}  // namespace
