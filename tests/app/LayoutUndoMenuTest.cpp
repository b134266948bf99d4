// The main window's Edit menu undoes layout changes, and several files opened
// at once become a file batch, on the real window over a test-mode context.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "app/FileOpenEventHandler.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

// Adds a temporary folder for the drawings and lookups by object name to the real main window,
// which the base fixture builds before each test body.
class LayoutUndoMenuTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp here, before any window is built, and GoogleTest
        // then skips the test body.
        ASSERT_TRUE(folder.isValid());
        MainWindowFixture::SetUp();
    }

    // The search covers all QObject descendants of the window and gives null for an unknown name;
    // text() and enabled() dereference the result, so they need a name that exists.
    QObject *action(const char *name) const { return root->findChild<QObject *>(QLatin1String(name)); }
    QString text(const char *name) const { return action(name)->property("text").toString(); }
    bool enabled(const char *name) const { return action(name)->property("enabled").toBool(); }

    QTemporaryDir folder;
};

TEST_F(LayoutUndoMenuTest, ABatchThenAPaperChangeIsUndoneFromTheEditMenu)
{
    svgConverter &converter = *context->converter();
    rv::settings::JSettings &settings = *converter.settings();
    QStringList paths;
    for (const char *colour : {"#ff0000", "#00ff00", "#0000ff"}) {
        // Adding 1 to the pointer skips the "#", so "#ff0000" is stored as ff0000.svg.
        paths << folder.filePath(QStringLiteral("%1.svg").arg(QLatin1String(colour + 1)));
        rv::test::writeFileBytes(paths.last(), lineDrawing(colour));
    }
    emit fileOpenHandler.folderOpenRequested(paths);
    // The wait keeps the event loop running, so opening may finish after the signal returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == 3; }, 20000));
    EXPECT_EQ(converter.documentMode(), svgConverter::FileBatch);
    EXPECT_EQ(converter.activeFileIndex(), 0);
    EXPECT_EQ(text("undoLayoutAction"), "Undo");
    EXPECT_FALSE(enabled("undoLayoutAction"));

    const float paperBefore = settings.paperXuser();
    // The new width is always 50 away from the old one, so the edit is a real change: 210 becomes
    // 160, 150 becomes 200.
    const float paperAfter = paperBefore > 200 ? paperBefore - 50 : paperBefore + 50;
    // The change goes through the QML edit object rather than the settings setter, and the menu
    // text below shows that it was recorded as a step.
    evaluate(QStringLiteral("App.layoutEdits.paperXuser = %1").arg(paperAfter));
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
    // The undo above left a step to redo, as the action's text showed, so an empty history is not
    // what disables it here.
    EXPECT_FALSE(enabled("redoLayoutAction"));
}

}  // namespace
