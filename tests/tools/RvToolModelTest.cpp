/*
 * Exercises a list model of tools through its roles, lookups, signals and ownership rules. The
 * model keeps pointers to tools that are owned elsewhere, so the tests either hold the tools
 * themselves, in ModelWithTools or on the stack, or give them a QObject parent. Signal order is
 * part of the contract: a SignalLog or QSignalSpy is attached, or cleared, after set-up, and then
 * compared with the exact sequence one call produces. Adding, loading, clearing, removing and
 * duplicating each have a different sequence, and only some of them connect the tool so that its
 * later changes are passed on.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ModelChecker.h"
#include "app/AppContext.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "tools/RvTool.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Tools owned by the test, listed by a model that owns none of them.
struct ModelWithTools
{
    // Adds the tools in the order of the names, so tools[i] is also row i of the model until a
    // test changes the list.
    explicit ModelWithTools(const QStringList &names)
    {
        for (const QString &name : names) {
            auto tool = std::make_unique<rv::tools::RvTool>();
            tool->setName(name);
            model.addTool(tool.get());
            // Moving the unique_ptr does not move the tool, so the pointer the model has just
            // received stays valid, also when the vector grows.
            tools.push_back(std::move(tool));
        }
    }
    // The body runs before the members are destroyed, so the model can still be asked for its list
    // and every owned tool is still there to compare with.
    ~ModelWithTools()
    {
        // Duplicates have no parent; the test owns them too.
        for (rv::tools::RvTool *tool : model.getTools()) {
            // A listed tool that is not among the owned ones came from a duplication. Deleting an
            // owned one here would free it a second time when the vector goes.
            if (std::none_of(
                    tools.begin(), tools.end(), [tool](const auto &own) { return own.get() == tool; }))
                delete tool;
        }
    }

    // Declared before the model because members are destroyed in reverse order: the model goes
    // first, while the tools it points to still exist.
    std::vector<std::unique_ptr<rv::tools::RvTool>> tools;
    rv::tools::RvToolModel model;
};

// An index also carries its model, so comparing a signal's index with this one checks the model,
// the row and the column together.
QModelIndex row(const rv::tools::RvToolModel &model, int r)
{
    return model.index(r, 0);
}

}  // namespace

TEST(RvToolModel, RolesGiveTheToolsProperties)
{
    rv::tools::RvTool tool;
    tool.setName("Fineliner");
    tool.setToolWidth(0.5f);
    tool.setPosition(3);
    tool.setIsCustom(false);
    // Felt has the value 3, which is what role 261 must return, and it falls under the section
    // "Pens" checked at the end.
    tool.setType(rv::tools::RvTool::Felt);
    tool.setRefillDist(120.0f);
    tool.setToolXOffset(1.5f);
    tool.setToolYOffset(-2.0f);
    tool.setXClearance(4.0f);
    tool.setYClearance(5.0f);
    tool.setManufacturer("Acme");
    tool.setWashDepth(2.5f);
    tool.setPaintingMode("Tempera");
    tool.setStartAction("G0 Z5");
    tool.setChangeAction("M0");
    tool.setRefillAction("G1 X1");
    rv::tools::RvToolModel model;
    ASSERT_TRUE(model.addTool(&tool));

    // One entry serves two checks: the value is compared with data(), and the name goes into the
    // expected role table.
    struct Case
    {
        int role;
        const char *name;
        QVariant value;
    };
    // The numbers are written out and start just above Qt::UserRole, which is 256. A role inserted
    // in the middle would shift the later ones and fail here, even if the names still matched.
    const Case cases[] = {
        {Qt::DisplayRole, "display", QString("Fineliner")},
        {257, "name", QString("Fineliner")},
        {258, "toolWidth", 0.5f},
        {259, "position", 3},
        {260, "isCustom", false},
        {261, "type", 3},
        {262, "uniqueID", tool.uniqueID()},
        {263, "refillDist", 120.0f},
        {264, "xOffset", 1.5f},
        {265, "yOffset", -2.0f},
        {266, "xClearance", 4.0f},
        {267, "yClearance", 5.0f},
        {268, "manufacturer", QString("Acme")},
        {269, "washDepth", 2.5f},
        {270, "paintingMode", QString("Tempera")},
        {271, "startAction", QString("G0 Z5")},
        {272, "changeAction", QString("M0")},
        {273, "refillAction", QString("G1 X1")},
    };
    // Collected so that the whole hash can be compared: a name the model offers without an entry
    // in the table fails just like a wrong one.
    QHash<int, QByteArray> expectedNames;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.data(row(model, 0), c.role), c.value);
        expectedNames.insert(c.role, c.name);
    }
    // The section role has no name, and no other default role is offered.
    EXPECT_EQ(model.roleNames(), expectedNames);
    // Role 256 is Qt::UserRole itself and gives the section text.
    EXPECT_EQ(model.data(row(model, 0), 256).toString(), "Pens");

    // An unknown role, a row past the end and an invalid index all give an invalid QVariant, not
    // an empty or zero value.
    EXPECT_FALSE(model.data(row(model, 0), 300).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), 257).isValid());
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(RvToolModel, SectionTextByToolType)
{
    struct Case
    {
        int type;
        const char *section;
    };
    // Samples both sides of each border: 3 is the last pen, 4 and 5 are brushes, and 6 starts the
    // rest. The -1 shows that a test for "at most 3" is not enough to make something a pen.
    const Case cases[] = {{0, "Pens"}, {3, "Pens"}, {4, "Brushes"}, {5, "Brushes"}, {6, "Other Tools"},
        {99, "Other Tools"}, {-1, "Other Tools"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        rv::tools::RvTool tool;
        // The cast lets plain numbers such as 99 and -1 through, which is how the fallback text is
        // reached.
        tool.setType(rv::tools::RvTool::ToolType(c.type));
        rv::tools::RvToolModel model;
        model.addTool(&tool);
        EXPECT_EQ(model.data(row(model, 0), Qt::UserRole).toString(), c.section);
    }
}

TEST(RvToolModel, RefusesAToolItAlreadyIndexes)
{
    rv::tools::RvTool tool;
    rv::tools::RvToolModel model;
    ASSERT_TRUE(model.addTool(&tool));
    // Attached after the first addTool(), whose insertion signals would otherwise be in the log.
    rv::test::SignalLog log(&model);

    EXPECT_FALSE(model.addTool(&tool));
    // The refusal has to come before the name is applied: the tool must still be called "New Tool"
    // at the end.
    EXPECT_FALSE(model.appendLoadedTool(&tool, "Renamed"));
    EXPECT_FALSE(model.addTool(nullptr));
    EXPECT_FALSE(model.appendLoadedTool(nullptr, QString()));
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_EQ(model.numTools(), 1);
    EXPECT_EQ(tool.name(), "New Tool");
}

TEST(RvToolModel, LookupsAndTheirMisses)
{
    ModelWithTools fixture({"A", "B"});
    rv::tools::RvToolModel &model = fixture.model;
    rv::tools::RvTool *b = fixture.tools[1].get();

    // With "A" in row 0 and "B" in row 1, asking for the second tool tells a real search from one
    // that returns the first row.
    EXPECT_EQ(model.getToolByID(b->uniqueID()), b);
    EXPECT_EQ(model.getToolIndexByID(b->uniqueID()), 1);
    EXPECT_EQ(model.getToolIDByIndex(1), b->uniqueID());
    EXPECT_EQ(model.getTool(1), b);
    // IDs are compared as exact text.
    EXPECT_EQ(model.getToolByID(b->uniqueID().toUpper()), nullptr);
    // A miss has a form for each return type: -1 for an index, a null pointer for a tool and an
    // empty string for an ID.
    EXPECT_EQ(model.getToolIndexByID("{nothing}"), -1);
    // The two rows are 0 and 1, so these are the nearest indexes outside on either side.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(model.getTool(index), nullptr);
        EXPECT_EQ(model.getToolIDByIndex(index), QString());
    }
    // A real tool that was never added, so the refusal must come from the lookup and not from a
    // null check. It lives on the stack, so deleteTool() must not delete it either.
    rv::tools::RvTool stranger;
    EXPECT_FALSE(model.deleteTool(nullptr));
    EXPECT_FALSE(model.deleteTool(&stranger));
    EXPECT_FALSE(model.removeToolAt(-1));
    EXPECT_FALSE(model.removeToolAt(2));
    EXPECT_EQ(model.numTools(), 2);
}

TEST(RvToolModel, ForwardsTheListedToolSignals)
{
    // The property is the text sent with toolPropertyChanged, and the roles are those of the
    // dataChanged signal. An empty list means that the row is not refreshed at all.
    struct Case
    {
        const char *signal;
        const char *property;
        QList<int> roles;
    };
    // The property text is not always the role's name: toolXOffsetChanged reports "toolXOffset",
    // while role 264 is called "xOffset". A name change lists two roles, 257 and then
    // Qt::DisplayRole (0), and the order counts in the comparison.
    const Case cases[] = {
        {"toolChanged", "toolChanged", {}},
        {"nameChanged", "name", {257, 0}},
        {"toolWidthChanged", "toolWidth", {258}},
        {"refillDistChanged", "refillDist", {263}},
        {"toolXOffsetChanged", "toolXOffset", {264}},
        {"toolYOffsetChanged", "toolYOffset", {265}},
        {"xClearanceChanged", "xClearance", {266}},
        {"yClearanceChanged", "yClearance", {267}},
        {"typeChanged", "type", {261}},
        {"isCustomChanged", "isCustom", {260}},
        {"manufacturerChanged", "manufacturer", {268}},
        {"paintingModeChanged", "paintingMode", {270}},
        {"xyFeedrateChanged", "xyFeedrate", {}},
        {"zFeedrateChanged", "zFeedrate", {}},
        {"penUpHeightChanged", "penUpHeight", {}},
        {"setupBlockHeightChanged", "setupBlockHeight", {}},
        {"drawDepthChanged", "drawDepth", {}},
        {"zOffsetChanged", "zOffset", {}},
        {"xAccelChanged", "xAccel", {}},
        {"yAccelChanged", "yAccel", {}},
        {"zAccelChanged", "zAccel", {}},
    };
    ModelWithTools fixture({"A", "B"});
    // The second tool is used so that the expected row is 1; a model that always reported row 0
    // would fail.
    rv::tools::RvTool *b = fixture.tools[1].get();
    QSignalSpy rows(&fixture.model, &rv::tools::RvToolModel::dataChanged);
    QSignalSpy properties(&fixture.model, &rv::tools::RvToolModel::toolPropertyChanged);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal);
        rows.clear();
        properties.clear();
        // Calling the signal by name emits it without changing a value, so the forwarding is
        // tested apart from the setters. The call returns false if no such signal without
        // arguments exists, which catches a misspelt table entry.
        ASSERT_TRUE(QMetaObject::invokeMethod(b, c.signal));
        ASSERT_EQ(properties.size(), 1);
        EXPECT_EQ(properties[0], (QVariantList {b->uniqueID(), QString(c.property)}));
        // Properties without a role, such as xyFeedrate, show nothing in a row, so only the
        // property signal may arrive.
        if (c.roles.isEmpty()) {
            EXPECT_EQ(rows.size(), 0);
            continue;
        }
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toModelIndex(), row(fixture.model, 1));
        EXPECT_EQ(rows[0][1].toModelIndex(), row(fixture.model, 1));
        EXPECT_EQ(rows[0][2].value<QList<int>>(), c.roles);
    }
}

TEST(RvToolModel, RenameRefreshesTheRowBeforeTellingTheProperty)
{
    ModelWithTools fixture({"A"});
    rv::test::SignalLog log(&fixture.model);
    fixture.tools[0]->setName("Renamed");
    // The log writes the indexes and the role list as blanks, so this checks the order only; the
    // row and the roles are checked in the forwarding test above.
    EXPECT_THAT(log.entries(),
        ElementsAre("dataChanged(, , )", "toolPropertyChanged(" + fixture.tools[0]->uniqueID() + ", name)"));
    log.clear();
    fixture.tools[0]->setXyFeedrate(1200.0);
    EXPECT_THAT(
        log.entries(), ElementsAre("toolPropertyChanged(" + fixture.tools[0]->uniqueID() + ", xyFeedrate)"));
}

TEST(RvToolModel, LoadedToolsResetTheModelAndAreNotForwarded)
{
    rv::tools::RvTool tool;
    tool.setName("Loaded");
    rv::tools::RvToolModel model;
    model.suppressModelChanged = true;  // loading announces itself regardless
    rv::test::SignalLog log(&model);

    // An empty name leaves the tool's own name in place, while "Given" further down replaces the
    // default one.
    ASSERT_TRUE(model.appendLoadedTool(&tool, QString()));
    EXPECT_EQ(tool.name(), "Loaded");
    // Loading resets the model instead of inserting a row, and modelChanged comes even though
    // suppression is on.
    EXPECT_THAT(log.entries(), ElementsAre("modelAboutToBeReset()", "modelReset()", "modelChanged()"));
    log.clear();
    // Unlike addTool(), loading does not connect the tool. Neither a property with a role nor one
    // without reaches the model's listeners.
    tool.setName("Renamed");
    tool.setXyFeedrate(1000.0);
    EXPECT_THAT(log.entries(), IsEmpty());

    rv::tools::RvTool named;
    ASSERT_TRUE(model.appendLoadedTool(&named, "Given"));
    EXPECT_EQ(named.name(), "Given");
    EXPECT_EQ(model.numTools(), 2);
}

TEST(RvToolModel, SuppressionLeavesOutModelChangedOfAddToolOnly)
{
    rv::tools::RvTool first, second;
    rv::tools::RvToolModel model;
    rv::test::SignalLog log(&model);
    model.addTool(&first);
    // The blank is the invalid parent index, followed by the first and last row. The first tool is
    // inserted as 0 to 0 and the second as 1 to 1.
    EXPECT_THAT(log.entries(),
        ElementsAre("rowsAboutToBeInserted(, 0, 0)", "rowsInserted(, 0, 0)", "modelChanged()"));

    log.clear();
    model.suppressModelChanged = true;
    model.addTool(&second);
    EXPECT_THAT(log.entries(), ElementsAre("rowsAboutToBeInserted(, 1, 1)", "rowsInserted(, 1, 1)"));

    log.clear();
    // Suppression is still on here, yet clear() announces modelChanged; the flag is honoured by
    // addTool() alone among the calls tested.
    model.clear();
    EXPECT_THAT(log.entries(), ElementsAre("modelAboutToBeReset()", "modelReset()", "modelChanged()"));
}

TEST(RvToolModel, ClearKeepsToolsAliveAndStopsForwarding)
{
    rv::tools::RvTool tool;
    rv::tools::RvToolModel model;
    model.addTool(&tool);
    // Drops the entries and the connections but not the tools, which is why the name can still be
    // read below.
    model.clear();
    EXPECT_EQ(model.numTools(), 0);
    EXPECT_EQ(model.getToolByID(tool.uniqueID()), nullptr);
    EXPECT_EQ(tool.name(), "New Tool");

    // Added again, the tool is forwarded once, not once per time it was added.
    model.addTool(&tool);
    // Had clear() left the first connection in place, one rename would now arrive twice and the
    // count would be 2.
    QSignalSpy properties(&model, &rv::tools::RvToolModel::toolPropertyChanged);
    tool.setName("Again");
    EXPECT_EQ(properties.size(), 1);
}

TEST(RvToolModel, RemovalDeletesToolAndFileWithoutAModelSignal)
{
    ASSERT_TRUE(QDir().mkpath(rv::tools::ToolPaths::toolFolder()));
    rv::tools::RvToolModel model;
    // Both tools are on the heap because removal deletes them; a tool on the stack would be
    // destroyed a second time at the end of the test. The model as parent cleans up if an
    // assertion ends the test early.
    auto *kept = new rv::tools::RvTool(&model);
    auto *removed = new rv::tools::RvTool(&model);
    model.addTool(kept);
    model.addTool(removed);
    ASSERT_TRUE(removed->saveJsonToFile(removed->fileName()));
    // The file name and the ID are copied now, since the tool may not be touched once it has been
    // removed.
    const QString file = removed->fileName();
    const QString id = removed->uniqueID();
    // Becomes null when the tool is destroyed. It is checked with no event loop in between, so the
    // deletion has to happen within the call and not through deleteLater().
    QPointer<rv::tools::RvTool> watch(removed);
    rv::test::SignalLog log(&model);

    ASSERT_TRUE(model.removeToolAt(1));
    // Not even the row removal signals are sent, so an attached view hears nothing from the model
    // about the missing row.
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_FALSE(model.signalsBlocked());
    EXPECT_EQ(model.numTools(), 1);
    EXPECT_EQ(model.getToolByID(id), nullptr);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(watch.isNull());

    // A caller's own blocking stays in place.
    model.blockSignals(true);
    ASSERT_TRUE(model.deleteTool(kept));
    // The earlier blocking state has to be put back, not simply switched off: it was off in the
    // first removal and is on in this one.
    EXPECT_TRUE(model.signalsBlocked());
    EXPECT_EQ(model.numTools(), 0);
}

TEST(RvToolModel, ToJsonArrayInRowOrder)
{
    ModelWithTools fixture({"First", "Second"});
    const QJsonArray array = fixture.model.toJsonArray();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject(), fixture.tools[0]->toJson());
    EXPECT_EQ(array[1].toObject(), fixture.tools[1]->toJson());
}

// The copy's name is the source's name without its trailing number, plus a space and the lowest
// number from 1 that no listed tool uses with that name.
TEST(RvToolModel, DuplicateNamesAreNumbered)
{
    struct Case
    {
        QStringList names;  // the first is duplicated
        QString expected;
    };
    // "Pen 2" alone becomes "Pen 1", as 1 is free; with 1, 2 and 3 taken it becomes "Pen 4". A
    // number is split off only when a space and some text stand before it, so "7" and " 7" stay
    // whole, as does "Brush 3a". "Pen " keeps its space and gets another. Names are compared with
    // case: "black pen 1" does not block "Black Pen 1".
    const Case cases[] = {
        {{"Black Pen"}, "Black Pen 1"},
        {{"Black Pen 1", "Black Pen"}, "Black Pen 2"},
        {{"Pen 2"}, "Pen 1"},
        {{"Pen 2", "Pen 1", "Pen 3"}, "Pen 4"},
        {{"Brush 3a"}, "Brush 3a 1"},
        {{"Pen "}, "Pen  1"},
        {{" 7"}, " 7 1"},
        {{"7"}, "7 1"},
        {{"black pen 1", "Black Pen"}, "black pen 2"},
        {{"Black Pen", "black pen 1"}, "Black Pen 1"},
        // Any Unicode decimal digit counts, also outside the BMP; other
        // numerals do not.
        {{QString::fromUtf8("Pen \u0663")}, "Pen 1"},
        {{QString::fromUtf8("Pen \U0001D7D0")}, "Pen 1"},
        {{QString::fromUtf8("Pen \u00B2")}, QString::fromUtf8("Pen \u00B2 1")},
        {{QString::fromUtf8("Pen \u216B")}, QString::fromUtf8("Pen \u216B 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.first().toStdString());
        ModelWithTools fixture(c.names);
        ASSERT_TRUE(fixture.model.duplicateToolWithinGrouping(fixture.tools[0].get()));
        // The copy is appended, so it is in the last row whatever the number of names.
        rv::tools::RvTool *copy = fixture.model.getTool(fixture.model.numTools() - 1);
        EXPECT_EQ(copy->name().toStdString(), c.expected.toStdString());
    }
}

TEST(RvToolModel, DuplicateIsANewCustomLastRow)
{
    rv::app::AppContext::registerQmlTypes();  // the application's ownership marking
    ModelWithTools fixture({"Black Pen", "Other"});
    rv::tools::RvTool *source = fixture.tools[0].get();
    // Set to false so that the copy's true cannot simply have been carried over.
    source->setIsCustom(false);
    source->setToolWidth(0.7f);
    // The machine values and the geometry have no role in the model, so they show that the copy
    // takes more than what a row displays.
    source->setMachineID(8);
    source->setMachineZMax(6.0f);
    rv::tools::PressureDepthGeometry geometry;
    geometry.pressureDepthModel = true;
    geometry.installBaseZ = 2.0f;
    source->setPressureDepthGeometry(geometry);
    ModelChecker checker(&fixture.model);
    // Created after the setters above, which the model would have forwarded into the log.
    rv::test::SignalLog log(&fixture.model);

    ASSERT_TRUE(fixture.model.duplicateToolWithinGrouping(source));
    ASSERT_EQ(fixture.model.numTools(), 3);
    rv::tools::RvTool *copy = fixture.model.getTool(2);
    EXPECT_NE(copy->uniqueID(), source->uniqueID());
    // The fixture's model has no parent, and neither does the copy. QML may collect an object
    // without a parent if the engine owns it, so the copy has to be marked as owned by C++.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(QQmlEngine::objectOwnership(copy), QQmlEngine::CppOwnership);
    EXPECT_TRUE(copy->isCustom());
    EXPECT_TRUE(copy->isEdited());
    EXPECT_EQ(copy->toolWidth(), 0.7f);
    EXPECT_EQ(copy->machineID(), 8);
    EXPECT_EQ(copy->machineZMax(), 6.0f);
    EXPECT_EQ(copy->pressureDepthGeometry(), geometry);
    // toolDuplicated comes last, with the source's ID before the copy's, so a listener can already
    // find the copy in the model.
    EXPECT_THAT(log.entries(),
        ElementsAre("rowsAboutToBeInserted(, 2, 2)", "rowsInserted(, 2, 2)", "modelChanged()",
            "toolDuplicated(" + source->uniqueID() + ", " + copy->uniqueID() + ")"));
    EXPECT_THAT(checker.complaints(), IsEmpty());

    // The copy is forwarded like any added tool.
    QSignalSpy properties(&fixture.model, &rv::tools::RvToolModel::toolPropertyChanged);
    copy->setName("Renamed");
    EXPECT_EQ(properties.size(), 1);
    EXPECT_FALSE(fixture.model.duplicateToolWithinGrouping(nullptr));
}

TEST(RvToolModel, AnOwnedModelsDuplicateGoesWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    auto *model = new rv::tools::RvToolModel(owner.get());
    auto *original = new rv::tools::RvTool(owner.get());
    model->addTool(original);

    ASSERT_TRUE(model->duplicateToolWithinGrouping(original));
    QPointer<rv::tools::RvTool> copy = model->getTool(1);
    ASSERT_TRUE(copy);
    // The model and the original share this parent, and the copy gets it too, so nobody has to
    // delete the copy by hand.
    EXPECT_EQ(copy->parent(), owner.get());
    owner.reset();
    EXPECT_FALSE(copy);
}

TEST(RvToolModel, NestedDuplicateIsRefused)
{
    ModelWithTools fixture({"Pen"});
    std::vector<bool> nested;
    // modelChanged is sent while the duplication is still running. Without a guard, each nested
    // call would add a tool, send modelChanged again and never come to an end.
    QObject::connect(&fixture.model, &rv::tools::RvToolModel::modelChanged, &fixture.model,
        [&] { nested.push_back(fixture.model.duplicateToolWithinGrouping(fixture.tools[0].get())); });

    EXPECT_TRUE(fixture.model.duplicateToolWithinGrouping(fixture.tools[0].get()));
    EXPECT_THAT(nested, ElementsAre(false));
    // The original and one copy; a nested call that went through would have made it at least 3.
    EXPECT_EQ(fixture.model.numTools(), 2);
    // The guard is released afterwards.
    EXPECT_TRUE(fixture.model.duplicateToolWithinGrouping(fixture.tools[0].get()));
}

TEST(RvToolModel, PassesTheModelCheckerThroughItsChanges)
{
    rv::tools::RvToolModel model;
    ModelChecker checker(&model);
    // Declared after the model, so they are destroyed before it; clear() has emptied the model by
    // then.
    rv::tools::RvTool a, b, c;
    model.addTool(&a);
    model.addTool(&b);
    a.setName("Renamed");
    b.setType(rv::tools::RvTool::Paintbrush);
    model.appendLoadedTool(&c, "Loaded");
    model.duplicateToolWithinGrouping(&a);
    // Rows 0 to 2 hold a, b and c, so the copy is in row 3. It has no parent, and the unique_ptr
    // takes it over.
    std::unique_ptr<rv::tools::RvTool> copy(model.getTool(3));
    model.announceReset();
    model.clear();
    EXPECT_THAT(checker.complaints(), IsEmpty());
}

TEST(RvToolModel, QmlCreatesAModel)
{
    rv::app::AppContext::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The binding calls numTools() from QML, so this also shows that the method can be reached
    // there.
    component.setData("import RivvelVantor\nRvToolModel { property int count: numTools() }", QUrl());
    // create() returns null on an error in the QML text, and the assertion then prints the reason.
    // The object is declared after the engine and so is destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    ASSERT_TRUE(qobject_cast<rv::tools::RvToolModel *>(object.get()));
    EXPECT_EQ(object->property("count").toInt(), 0);
}
