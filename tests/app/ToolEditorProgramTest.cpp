// The Tools view's form in the real main window over a test-mode context:
// typed into with the keyboard, saved, and checked in the files it writes
// and in the G-code of a drawing that uses the edited tool.
#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

using rv::document::svgConverter;

namespace {

// One pen as userToolset() builds it. The toolset test also compares the saved file with the same
// values, so a spec is both input and expected result.
struct PenSpec
{
    const char *name;
    float width;
    int position;
    // Goes to setHoldOnToolchange() and is read back from the file as holdOnToolchange.
    bool hold;
    QColor color;
};

class ToolEditorProgramTest : public MainWindowFixture
{
protected:
    // Brings the window to the Tools view with known settings and finds the form. An ASSERT leaves
    // only the function it stands in, so a fatal failure inside the base SetUp() has to be looked
    // for here before the window is used.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('tools')")).toBool());
        rv::settings::JSettings &settings = *context->converter()->settings();
        // The tests type 2.5 and 3.25 and expect the same figures as penUpHeight in the file, so
        // the unit has to be fixed before anything is typed.
        settings.setUnitsInMM(true);
        settings.setEnableAbsoluteZPositions(false);
        // Leaves the save confirmation switched on; save() accepts the dialog if it opens.
        settings.setSkipToolsetSaveConfirmation(false);
        editor = evaluate(QStringLiteral("mainViews.viewItem('tools').toolEditor")).value<QObject *>();
        ASSERT_TRUE(editor);
    }

    rv::tools::RvToolLibrary &library() const { return *context->toolLibrary(); }

    // A user toolset of the given pens, written to its file.
    rv::tools::RvToolGrouping *userToolset(const QString &name, const std::vector<PenSpec> &pens)
    {
        // ASSERT macros need a void function, so failures here are EXPECTs and a missing toolset
        // comes back as null. The caller has to check the result before using it.
        EXPECT_TRUE(library().createNewGrouping(name));
        rv::tools::RvToolGrouping *toolset = library().getGroupingByName(name);
        EXPECT_TRUE(toolset);
        if (!toolset)
            return nullptr;
        for (const PenSpec &spec : pens) {
            // This pen lives for one pass of the loop only. Tests that need a tool afterwards
            // fetch it from the toolset's toolModel().
            rv::tools::RvTool pen;
            pen.setName(QString::fromUtf8(spec.name));
            pen.setToolWidth(spec.width);
            pen.setPosition(spec.position);
            pen.setHoldOnToolchange(spec.hold);
            pen.setType(rv::tools::RvTool::Gel);
            rv::tools::RvColor colour;
            // A, B and C carry red, green and blue from 0 to 255, and opacity is set apart from
            // them. Qt::red becomes A 255, B 0, C 0, which is why the file's "a" and "c" are
            // checked for red and blue.
            colour.setA(spec.color.red());
            colour.setB(spec.color.green());
            colour.setC(spec.color.blue());
            colour.setAlpha(255);
            pen.setColor(&colour);
            EXPECT_TRUE(library().copyToolToGrouping(&pen, toolset));
        }
        return toolset;
    }

    // Finds a form field by its name, so "zFeedrate" looks for "field_zFeedrate". A field that is
    // not found is recorded as a failure with the property's name, and null is returned.
    QObject *field(const QString &property) const
    {
        QObject *found = findNamed(editor, QStringLiteral("field_") + property);
        EXPECT_TRUE(found) << property.toStdString();
        return found;
    }

    // Focuses the field's input and types over its text, then Return.
    void typeInto(const QString &property, const QString &text)
    {
        QObject *input = findNamed(field(property), QStringLiteral("input"));
        ASSERT_TRUE(input);
        QMetaObject::invokeMethod(input, "forceActiveFocus");
        // Key events are sent to the window, which hands them to the item with active focus.
        // Typing before the input has it would send the text elsewhere.
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->property("activeFocus").toBool(); }, 15000));
        // Selects the old text so that the first character replaces it; otherwise 4321 would be
        // added to the figure already there.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        // Each character is sent as a Latin-1 key, which is enough for the digits and decimal
        // points typed here.
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }

    // Save, answering the confirmation when it asks.
    void save()
    {
        evaluate(QStringLiteral("mainViews.viewItem('tools').toolEditor.requestSave()"));
        QObject *dialog = findNamed(editor, QStringLiteral("toolSaveDialog"));
        // The dialog may be absent or closed, in which case there is nothing to answer and the
        // wait below starts at once.
        if (dialog && dialog->property("opened").toBool())
            QMetaObject::invokeMethod(dialog, "accept");
        // The form dropping its unsaved mark is the sign that the save went through, so the tests
        // read the toolset's file only after this. On a timeout the form's own error text is
        // printed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->property("unsaved").toBool(); }, 15000))
            << editor->property("lastError").toString().toStdString();
    }

    // Reads the toolset back from disk, not from the library, so a value that changed only in
    // memory is not taken for saved. QUuid::toString() keeps the braces, so they are part of the
    // file name. Text that is not valid JSON gives an empty object.
    static QJsonObject toolsetFile(const rv::tools::RvToolGrouping &toolset)
    {
        const QString path
            = rv::tools::ToolPaths::toolsetFolder() + QLatin1Char('/') + toolset.uuid().toString() + ".json";
        return QJsonDocument::fromJson(rv::test::readFileBytes(path)).object();
    }

    // Returns the first tool of that name, so names within a toolset have to differ. No match
    // gives an empty object, which the tests rule out before they compare values.
    static QJsonObject toolNamed(const QJsonObject &toolsetJson, const QString &name)
    {
        for (const QJsonValue &tool : toolsetJson.value("tools").toArray()) {
            if (tool.toObject().value("name").toString() == name)
                return tool.toObject();
        }
        return {};
    }

    // The G-code of the red line drawn with the toolset's tools.
    QByteArray gcodeWith(const rv::tools::RvToolGrouping &toolset)
    {
        svgConverter &converter = *context->converter();
        const QString drawing = folder.filePath(QStringLiteral("line.svg"));
        rv::test::writeFileBytes(drawing, lineDrawing());
        evaluate(QStringLiteral("openDocument('%1', false)").arg(drawing));
        // The document counts as open once the converter holds exactly one file, so this expects a
        // converter with no file loaded beforehand.
        EXPECT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == 1; }, 20000));
        // The toolset is put in use before the unassigned keys are filled, so that the line is
        // given one of its tools and the G-code shows that tool's feed.
        library().requestUseToolset(toolset.uuid().toString());
        converter.fillUnassignedKeys(true);
        const QString output = folder.filePath(QStringLiteral("line.gcode"));
        QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
        converter.setOutputFile(output);
        converter.convertSvgOnTimer();
        // wait() reports only a signal that arrives while it runs, so this relies on the
        // conversion finishing from the event loop and not inside convertSvgOnTimer().
        EXPECT_TRUE(generated.wait(60000));
        return rv::test::readFileBytes(output);
    }

    // Holds the drawing and the G-code, and is deleted with its contents when the fixture goes.
    QTemporaryDir folder;
    // The form, looked up in SetUp() and not owned by the fixture.
    QObject *editor = nullptr;
};

// Feed, pen-up height, colour and a refill well of one tool of a user
// toolset, saved: the toolset file holds them and the drawing draws at
// the new feed.
TEST_F(ToolEditorProgramTest, ASavedToolReachesTheToolsetFileAndTheGCode)
{
    rv::tools::RvToolGrouping *toolset = userToolset("Form Pens", {{"Form Red", 0.5f, 1, false, Qt::red}});
    ASSERT_TRUE(toolset);
    // Kept to show below that the tool still has its old feed while the form holds the new one.
    rv::tools::RvTool *pen = toolset->toolModel()->getTool(0);
    // Selecting a single tool is what puts the form in "tool" mode, in contrast to editToolset(),
    // which puts it in "toolset" mode.
    ASSERT_TRUE(library().setSelectedToolInGrouping(pen->uniqueID(), toolset->uuid().toString()));
    ASSERT_EQ(editor->property("mode").toString(), "tool");
    rv::tools::RvPaletteWrapper *palette = library().defaultPalettesModel()->getPaletteAt(1);
    ASSERT_TRUE(palette);
    // Wells are stored per palette under the palette's id, so the palette has to be selected
    // before the refill well is toggled.
    library().setSelectedPaletteID(palette->uuid().toString());

    typeInto("xyFeedrate", "4321");
    typeInto("displayPenUpHeight", "2.5");
    // Qt.rgba() takes channels from 0 to 1, so this blue is stored as c 255 and a 0. The pen began
    // red, so both channels have to change.
    evaluate(QStringLiteral("mainViews.viewItem('tools').toolEditor.applyColor(Qt.rgba(0, 0, 1, 1))"));
    QObject *setup = findNamed(editor, QStringLiteral("macroSetup"));
    ASSERT_TRUE(setup);
    // Functions written in QML take their arguments as QVariant, hence the double wrapping. The
    // pen starts with no refill well, so toggling 3 leaves the list as [3].
    QMetaObject::invokeMethod(
        setup, "toggle", Q_ARG(QVariant, QVariant(QStringLiteral("Refill"))), Q_ARG(QVariant, QVariant(3)));
    // userToolset() sets no feed, so 3000 is what a new tool starts with.
    EXPECT_EQ(pen->xyFeedrate(), 3000.0) << "nothing reaches the tool before Save";
    ASSERT_NO_FATAL_FAILURE(save());

    const QJsonObject stored = toolNamed(toolsetFile(*toolset), "Form Red");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_DOUBLE_EQ(stored.value("xyFeedrate").toDouble(), 4321.0);
    EXPECT_NEAR(stored.value("penUpHeight").toDouble(), 2.5, 1e-6);
    EXPECT_EQ(stored.value("color").toObject().value("c").toDouble(), 255.0);
    EXPECT_EQ(stored.value("color").toObject().value("a").toDouble(), 0.0);
    const QJsonObject wells
        = stored.value("paletteMacroLocations").toObject().value(palette->uuid().toString()).toObject();
    EXPECT_EQ(wells.value("refillLocations").toArray(), QJsonArray({3}));

    const QByteArray gcode = gcodeWith(*toolset);
    // The multiline option lets ^ match at the start of each line, and \b keeps a longer number
    // such as F43210 from passing for F4321.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^G1 .*F4321\\b"), QRegularExpression::MultilineOption)
                    .match(QString::fromUtf8(gcode))
                    .hasMatch())
        << gcode.toStdString();
}

// One new pen-up height for a toolset of three pens that differ in width,
// position, switches, colour and wells: every pen gets the height and keeps
// the rest of its own, in the file.
TEST_F(ToolEditorProgramTest, ToolsetModeSetsOneSettingOnEveryTool)
{
    const std::vector<PenSpec> pens {{"Trio Red", 0.3f, 1, false, Qt::red},
        {"Trio Green", 0.5f, 2, true, Qt::green}, {"Trio Blue", 0.8f, 3, false, Qt::blue}};
    rv::tools::RvToolGrouping *toolset = userToolset("Form Trio", pens);
    ASSERT_TRUE(toolset);
    rv::tools::RvPaletteWrapper *palette = library().defaultPalettesModel()->getPaletteAt(1);
    ASSERT_TRUE(palette);
    // Pen 0 gets well 1, pen 1 well 2 and pen 2 well 3. With different lists, one pen's wells
    // copied over the others would show.
    for (int i = 0; i < 3; ++i)
        toolset->toolModel()->getTool(i)->addPaletteRefillLocation(palette->uuid(), size_t(i + 1));
    // The wells were added straight to the tools, so they are written out before the form opens
    // the toolset.
    ASSERT_TRUE(toolset->saveToFile());

    evaluate(QStringLiteral("mainViews.viewItem('tools').editToolset('%1')").arg(toolset->uuid().toString()));
    ASSERT_EQ(editor->property("mode").toString(), "toolset");
    typeInto("displayPenUpHeight", "3.25");
    ASSERT_NO_FATAL_FAILURE(save());

    const QJsonObject file = toolsetFile(*toolset);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pens[i].name);
        const QJsonObject tool = toolNamed(file, QString::fromUtf8(pens[i].name));
        ASSERT_FALSE(tool.isEmpty());
        EXPECT_NEAR(tool.value("penUpHeight").toDouble(), 3.25, 1e-6);
        // The width is a float: 0.3f widened to double is about 0.300000012, so an exact
        // comparison with a stored 0.3 would fail.
        EXPECT_NEAR(tool.value("toolWidth").toDouble(), pens[i].width, 1e-6);
        EXPECT_EQ(tool.value("position").toInt(), pens[i].position);
        EXPECT_EQ(tool.value("holdOnToolchange").toBool(), pens[i].hold);
        const QJsonObject colour = tool.value("color").toObject();
        EXPECT_EQ(QColor(colour.value("a").toInt(), colour.value("b").toInt(), colour.value("c").toInt()),
            pens[i].color);
        const QJsonObject wells
            = tool.value("paletteMacroLocations").toObject().value(palette->uuid().toString()).toObject();
        EXPECT_EQ(wells.value("refillLocations").toArray(), QJsonArray({i + 1}));
    }
}

// An edit of a built-in toolset lives in memory and is laid over the
// toolset again by "RELOAD TOOL PRESETS"; what the tools differ in stays.
TEST_F(ToolEditorProgramTest, ABuiltInToolsetEditSurvivesReloadingThePresets)
{
    rv::tools::RvToolGrouping *builtIn = library().defaultGroupingModel()->getGroupingAt(0);
    ASSERT_TRUE(builtIn);
    // The id and the widths are copied out now because the reload may replace the toolset and its
    // tools; afterwards the toolset is looked up again by this id.
    const QUuid id = builtIn->uuid();
    std::vector<float> widths;
    for (int i = 0; i < builtIn->toolCount(); ++i)
        widths.push_back(builtIn->toolModel()->getTool(i)->toolWidth());

    evaluate(QStringLiteral("mainViews.viewItem('tools').editToolset('%1')").arg(id.toString()));
    ASSERT_EQ(editor->property("mode").toString(), "toolset");
    typeInto("zFeedrate", "777");
    ASSERT_NO_FATAL_FAILURE(save());

    QObject *reload = findNamed(
        evaluate(QStringLiteral("mainViews.viewItem('settings')")).value<QObject *>(), "reloadToolPresets");
    ASSERT_TRUE(reload);
    QSignalSpy reloads(&library(), &rv::tools::RvToolLibrary::defaultGroupingsReloaded);
    QMetaObject::invokeMethod(reload, "clicked");
    // There is no wait between the click and this check, so the reload has to be complete by the
    // time the click handler returns.
    ASSERT_EQ(reloads.count(), 1);
    rv::tools::RvToolGrouping *reloaded = library().defaultGroupingModel()->getGroupingByID(id);
    ASSERT_TRUE(reloaded);
    // Has to hold before the loop, which uses the tool's index to read the widths noted earlier.
    ASSERT_EQ(reloaded->toolCount(), int(widths.size()));
    for (int i = 0; i < reloaded->toolCount(); ++i) {
        EXPECT_EQ(reloaded->toolModel()->getTool(i)->zFeedrate(), 777.0);
        EXPECT_FLOAT_EQ(reloaded->toolModel()->getTool(i)->toolWidth(), widths[size_t(i)]);
    }
}

}  // namespace
