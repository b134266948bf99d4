// The built-in toolsets and tool templates as the resources hold them.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "settings/MachineID.h"
#include "tools/RvTool.h"

namespace {

// One row of expectations for a built-in toolset file. The same table drives the name, tool rule
// and Scriveno tests, so a file added to the resources is covered once it has a row here.
struct ToolsetFile
{
    const char *path;  // below ":/default_groupings/"
    const char *name;
    const char *uuid;
    // Number of entries in the file's "tools" array. The counts of the table add up to the total
    // of 244 that two tests expect.
    int tools;
};

// The first part of each path is the machine family and decides which palettes the tools may refer
// to. Names may repeat between families, such as "Micron - 0.5/0.8", but the uuids do not. Some
// names hold an em dash, so they are read as UTF-8.
const ToolsetFile kToolsets[] = {
    {"canvero/groupings/Canvero_Default_Pen.json", "Pilot G2", "{00000004-0000-0000-0000-000000002000}", 41},
    {"canvero/groupings/Canvero_Default_Micron.json", "Micron - 0.5/0.8",
        "{00000004-0000-0000-0000-000000003000}", 17},
    {"canvero/groupings/Canvero_Basic_Wet.json", "Loaded Brush (Wet)",
        "{00000010-0000-0000-0000-000000001000}", 9},
    {"canvero/groupings/Canvero_Loaded_Brush.json", "Loaded Brush (Scrape at Paint)",
        "{00000011-0000-0000-0000-000000001002}", 9},
    {"canvero/groupings/Canvero_Balance_Basin.json", "Balance Pigment (Scrape at Basin)",
        "{00000012-0000-0000-0000-000000001003}", 9},
    {"canvero/groupings/Canvero_Balance_Wet.json", "Balance Pigment (Wet)",
        "{00000013-0000-0000-0000-000000001004}", 9},
    {"ovoline/groupings/Default_Grouping_1.json", "Sharpie - UltraFine",
        "{00000003-0000-0000-0000-000000001000}", 12},
    {"ovoline/groupings/Default_Grouping_2.json", "Micron - 0.5/0.8",
        "{00000003-0000-0000-0000-000000002000}", 17},
    {"scriveno/groupings/Scriveno_G2_Normal.json", "Pilot G2 \u2014 Normal",
        "{00000008-0000-0000-0000-000000001001}", 11},
    {"scriveno/groupings/Scriveno_G2_HighSpeed.json", "Pilot G2 \u2014 High Speed",
        "{00000008-0000-0000-0000-000000001002}", 11},
    {"scriveno/groupings/Scriveno_G2_Graphics.json", "Pilot G2 \u2014 Graphics",
        "{00000008-0000-0000-0000-000000001003}", 11},
    {"scriveno/groupings/Scriveno_Ballpoint_Normal.json", "1.6mm Ballpoint Bold \u2014 Normal",
        "{00000008-0000-0000-0000-000000001004}", 10},
    {"scriveno/groupings/Scriveno_Ballpoint_HighSpeed.json", "1.6mm Ballpoint Bold \u2014 High Speed",
        "{00000008-0000-0000-0000-000000001005}", 10},
    {"scriveno/groupings/Scriveno_Ballpoint_Graphics.json", "1.6mm Ballpoint Bold \u2014 Graphics",
        "{00000008-0000-0000-0000-000000001006}", 10},
    {"aquellon/groupings/Default_Grouping_1.json", "Loaded Brush (Wet)",
        "{00000002-0000-0000-0000-000000001000}", 9},
    {"aquellon/groupings/Default_Grouping_2.json", "Brush Pen (No palette)",
        "{00000003-0000-0000-0000-000000001001}", 10},
    {"aquellon/groupings/Default_Grouping_3.json", "Loaded Brush (Scrape at Paint)",
        "{00000004-0000-0000-0000-000000001002}", 9},
    {"aquellon/groupings/Default_Grouping_4.json", "Balance Pigment (Scrape at Basin)",
        "{00000005-0000-0000-0000-000000001003}", 9},
    {"aquellon/groupings/Default_Grouping_5.json", "Balance Pigment (Wet)",
        "{00000007-0000-0000-0000-000000001004}", 9},
    {"aquellon/groupings/Default_Grouping_6.json", "12 Pan Custom (Loaded Brush - Wet)",
        "{00000002-0000-0000-0000-000000001005}", 12},
};

// A dual palette shares the first group of its id with the single one and differs only in the last
// digit, while having twice the wells: 8 and 16, 12 and 24, 16 and 32. A slip in that one digit
// therefore changes the range allowed for well numbers.
const QUuid k8Pan(QStringLiteral("{00000404-0000-0000-0000-000000000001}"));
const QUuid k12Pan(QStringLiteral("{00000804-0000-0000-0000-000000000001}"));
const QUuid k16Pan(QStringLiteral("{00000808-0000-0000-0000-000000000001}"));
const QUuid k16PanDual(QStringLiteral("{00000404-0000-0000-0000-000000000002}"));
const QUuid k24PanDual(QStringLiteral("{00000804-0000-0000-0000-000000000002}"));
const QUuid k32PanDual(QStringLiteral("{00000808-0000-0000-0000-000000000002}"));

// The palettes each family's machines offer, with their well counts.
std::map<QString, QHash<QUuid, int>> palettesByFamily()
{
    // Each family in the table needs an entry, even an empty one, because the lookup uses at(),
    // which throws for an unknown key. An empty entry means that no tool of the family may name a
    // palette.
    return {
        {QStringLiteral("canvero"),
            {{k8Pan, 8}, {k12Pan, 12}, {k16Pan, 16}, {k16PanDual, 16}, {k24PanDual, 24}, {k32PanDual, 32}}},
        {QStringLiteral("aquellon"), {{k8Pan, 8}, {k12Pan, 12}}},
        {QStringLiteral("ovoline"), {}},
        {QStringLiteral("scriveno"), {}},
    };
}

// A file that can't be opened and text that isn't a JSON object both end as an empty object, not
// as an error. Callers see this as missing keys or an empty tool list, so the first test asserts
// that each toolset is not empty.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString familyOf(const ToolsetFile &file)
{
    // Takes the text before the first slash: "canvero/groupings/Canvero_Basic_Wet.json" gives
    // "canvero". The result must match a key of palettesByFamily.
    return QString::fromLatin1(file.path).section(QLatin1Char('/'), 0, 0);
}

// Builds a tool from its JSON and hands it to the caller, or returns null when the tool refuses
// the object. Callers assert the pointer before using it.
std::unique_ptr<rv::tools::RvTool> readTool(const QJsonObject &object)
{
    auto tool = std::make_unique<rv::tools::RvTool>();
    if (!tool->fromJson(object))
        return nullptr;
    return tool;
}

// Keys that every built-in tool has to spell out, whatever value a reader would fall back to.
const char *const kRequiredToolKeys[]
    = {"isCustom", "toolWidth", "refillDist", "hasOffset", "toolXOffset", "toolYOffset", "name", "color",
        "flowRate", "xClearance", "yClearance", "manufacturer", "date", "versionNumber"};
// Keys that no built-in tool may carry. The check looks at the raw JSON, since a tool that has
// been read no longer shows whether a key was present.
const char *const kAbsentToolKeys[]
    = {"compatibleMachines", "toolVersion", "primeZ", "preRefillZ", "refillZ", "postRefillZ"};
// These are neither required nor forbidden. A tool counts as having them only if all five are
// there, and the tool rule test asks for that in more than half of the tools.
const char *const kLegacyToolKeys[]
    = {"paletteXLocation", "paletteYLocation", "refillLocationX", "refillLocationY", "toolChangeMacro"};

TEST(DefaultGroupingsData, FilesCarryTheirNamesIdsAndToolCounts)
{
    int total = 0;
    for (const ToolsetFile &file : kToolsets) {
        SCOPED_TRACE(file.path);
        const QJsonObject toolset = readObject(QStringLiteral(":/default_groupings/") + file.path);
        // Stops at the first file that can't be read, as the comparisons after it would only
        // repeat the same failure.
        ASSERT_FALSE(toolset.isEmpty());
        EXPECT_EQ(toolset.value("name").toString(), QString::fromUtf8(file.name));
        EXPECT_EQ(toolset.value("uuid").toString(), QString::fromLatin1(file.uuid));
        EXPECT_EQ(toolset.value("tools").toArray().size(), file.tools);
        EXPECT_TRUE(toolset.value("_comment").isString());
        // A toolset must not carry this key, although each tool inside it must.
        EXPECT_FALSE(toolset.contains("isCustom"));
        EXPECT_FALSE(toolset.contains("compatibleMachines"));
        total += file.tools;
    }
    // This sums the table's own counts. Together with the size check in the loop it ties the
    // table, the files and the total to each other, so adding a tool means changing both its row
    // and this number.
    EXPECT_EQ(total, 244);
}

TEST(DefaultGroupingsData, ToolsFollowTheBuiltInRules)
{
    // Lower-case hex with braces, the form QUuid::toString() gives. Ids are compared as strings
    // further down, so a different spelling of the same id would pass as a new one.
    const QRegularExpression idForm(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const auto palettes = palettesByFamily();
    // Declared outside the loop over the files, so an id has to be unique across all toolsets and
    // not only within its own.
    QSet<QString> ids;
    int tools = 0;
    int withLegacyKeys = 0;
    for (const ToolsetFile &file : kToolsets) {
        const QJsonArray array
            = readObject(QStringLiteral(":/default_groupings/") + file.path)["tools"].toArray();
        // A reference into the local map above, which outlives the loop.
        const QHash<QUuid, int> &wells = palettes.at(familyOf(file));
        // A toolset recognised by its display name, whose tools may list no palette at all, even
        // though its family has some. Renaming it in the table alone would switch this check off.
        const bool noPalette = QString::fromUtf8(file.name) == QStringLiteral("Brush Pen (No palette)");
        for (const QJsonValue &value : array) {
            const QJsonObject object = value.toObject();
            SCOPED_TRACE(QStringLiteral("%1 / %2").arg(file.path, object["name"].toString()).toStdString());
            for (const char *key : kRequiredToolKeys)
                EXPECT_TRUE(object.contains(key)) << key;
            for (const char *key : kAbsentToolKeys)
                EXPECT_FALSE(object.contains(key)) << key;
            // Stays true only while each of the keys is found; a tool with four of the five does
            // not count.
            bool legacy = true;
            for (const char *key : kLegacyToolKeys)
                legacy = legacy && object.contains(key);
            withLegacyKeys += legacy ? 1 : 0;
            ++tools;

            const QString id = object["uniqueID"].toString();
            EXPECT_TRUE(idForm.match(id).hasMatch()) << id.toStdString();
            EXPECT_FALSE(ids.contains(id)) << id.toStdString();
            ids.insert(id);

            const auto tool = readTool(object);
            ASSERT_TRUE(tool);
            EXPECT_FALSE(tool->isCustom());
            // The id has to come through reading unchanged, in text form as well.
            EXPECT_EQ(tool->uniqueID(), id);
            const rv::tools::PaletteMacroLocationMap &locations = tool->getAllPaletteMacroLocations();
            if (noPalette) {
                EXPECT_TRUE(locations.isEmpty());
            }
            for (auto entry = locations.cbegin(); entry != locations.cend(); ++entry) {
                // Asserted and not just expected, because value() would return 0 for an unknown
                // palette and each well number after it would then fail too.
                ASSERT_TRUE(wells.contains(entry.key())) << entry.key().toString().toStdString();
                const int count = wells.value(entry.key());
                // The four lists follow the same rule, so one loop checks them all. An empty list
                // is fine.
                for (const QList<size_t> *list : {&entry->preRefillLocations, &entry->refillLocations,
                         &entry->postRefillLocations, &entry->primeLocations}) {
                    for (size_t number : *list) {
                        // Wells are numbered from 1, so on an eight-well palette 8 is the last
                        // valid number and 0 is never one.
                        EXPECT_GE(number, 1u);
                        EXPECT_LE(number, size_t(count));
                    }
                }
            }
        }
    }
    // Counted from the arrays actually read, unlike the total in the test above, so a file that
    // silently came back empty would show up here.
    EXPECT_EQ(tools, 244);
    // Half of 244 is 122, so at least 123 tools have to carry the whole legacy set.
    EXPECT_GT(withLegacyKeys, tools / 2);
}

TEST(DefaultGroupingsData, ScrivenoToolsRaiseNoWarningOnTheScriveno)
{
    // The geometry the tools are judged against. It is set up once and given to each tool, since
    // the warnings depend on the machine and not on the tool's numbers alone.
    rv::tools::PressureDepthGeometry scriveno;
    scriveno.pressureDepthModel = true;
    scriveno.installBaseZ = 2.0f;
    scriveno.escapeMargin = 0.75f;
    scriveno.escapeLimit = 5.0f;
    for (const ToolsetFile &file : kToolsets) {
        if (familyOf(file) != QStringLiteral("scriveno"))
            continue;
        // toArray() returns by value, so the loop keeps the array alive although the object it was
        // taken from is already gone.
        for (const QJsonValue &value :
            readObject(QStringLiteral(":/default_groupings/") + file.path)["tools"].toArray()) {
            // Reading after the stamping, as the library does for tool files.
            rv::tools::RvTool tool;
            // Machine, height limit and geometry are set before fromJson, so that the values are
            // read with the machine already known. Moving these calls below the read would test a
            // different path.
            tool.setMachineID(rv::settings::Machine::Scriveno85);
            tool.setMachineZMax(6.0f);
            tool.setPressureDepthGeometry(scriveno);
            ASSERT_TRUE(tool.fromJson(value.toObject()));
            SCOPED_TRACE(tool.name().toStdString());
            EXPECT_FALSE(tool.zCeilingWarning());
            EXPECT_FALSE(tool.longZMoveWarning());
            EXPECT_LE(tool.zFeedrate(), 10000.0);
        }
    }
}

// Reads the first tool of a toolset into the holder and returns a plain pointer to it, null if
// reading failed. The holder keeps ownership, and the next call with the same holder deletes the
// earlier tool, so a returned pointer is good only until then.
rv::tools::RvTool *firstTool(const char *path, std::unique_ptr<rv::tools::RvTool> &holder)
{
    const QJsonObject toolset = readObject(QStringLiteral(":/default_groupings/") + path);
    holder = readTool(toolset["tools"].toArray().first().toObject());
    return holder.get();
}

TEST(DefaultGroupingsData, SampleFirstTools)
{
    std::unique_ptr<rv::tools::RvTool> holder;

    // One tool per family is compared value by value, so that a change in how keys are read shows
    // up even when the general rules still hold.
    const rv::tools::RvTool *g2 = firstTool("canvero/groupings/Canvero_Default_Pen.json", holder);
    ASSERT_TRUE(g2);
    EXPECT_EQ(g2->name(), QStringLiteral("White Pastel G2-0.7"));
    EXPECT_EQ(g2->type(), rv::tools::RvTool::Gel);
    EXPECT_FLOAT_EQ(g2->penUpHeight(), 5.0f);
    EXPECT_FLOAT_EQ(g2->drawDepth(), 2.0f);
    EXPECT_FLOAT_EQ(g2->setupBlockHeight(), 3.5f);
    EXPECT_FLOAT_EQ(g2->zOffset(), 10.0f);
    EXPECT_EQ(g2->xyFeedrate(), 3000.0);
    EXPECT_EQ(g2->zFeedrate(), 3000.0);
    EXPECT_EQ(g2->zAccel(), 1000);
    EXPECT_EQ(g2->refillMode(), 0);
    EXPECT_TRUE(g2->holdOnToolchange());
    EXPECT_FALSE(g2->enableMacros());

    // Reuses the holder, so g2 points to a deleted tool from here on and must not be used again.
    const rv::tools::RvTool *scriveno = firstTool("scriveno/groupings/Scriveno_G2_Normal.json", holder);
    ASSERT_TRUE(scriveno);
    EXPECT_EQ(scriveno->name(), QStringLiteral("Black G2-0.7"));
    EXPECT_EQ(scriveno->type(), rv::tools::RvTool::Gel);
    EXPECT_FLOAT_EQ(scriveno->penUpHeight(), 1.5f);
    EXPECT_FLOAT_EQ(scriveno->drawDepth(), 1.0f);
    EXPECT_FLOAT_EQ(scriveno->setupBlockHeight(), 0.0f);
    EXPECT_FLOAT_EQ(scriveno->zOffset(), 0.0f);
    EXPECT_EQ(scriveno->xyFeedrate(), 6000.0);
    EXPECT_EQ(scriveno->zFeedrate(), 6000.0);
    EXPECT_EQ(scriveno->zAccel(), 35000);
    EXPECT_EQ(scriveno->refillMode(), 0);
    EXPECT_TRUE(scriveno->holdOnToolchange());
    // Settings for the approach, the lift and the lead, compared for this tool only.
    EXPECT_FLOAT_EQ(scriveno->approachAbovePaper(), 0.5f);
    EXPECT_FLOAT_EQ(scriveno->slowPastContact(), 0.3f);
    EXPECT_FLOAT_EQ(scriveno->touchdownSpeed(), 1000.0f);
    EXPECT_TRUE(scriveno->enableTwoStageLift());
    EXPECT_TRUE(scriveno->enableLeadInOut());
    EXPECT_FLOAT_EQ(scriveno->leadAngle(), 85.0f);
    EXPECT_EQ(scriveno->xAccel(), 8000);
    EXPECT_EQ(scriveno->yAccel(), 8000);

    const rv::tools::RvTool *brush = firstTool("aquellon/groupings/Default_Grouping_1.json", holder);
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->name(), QStringLiteral("Watercolor brush (black)"));
    EXPECT_EQ(brush->type(), rv::tools::RvTool::Paintbrush);
    EXPECT_FLOAT_EQ(brush->penUpHeight(), 12.0f);
    EXPECT_FLOAT_EQ(brush->drawDepth(), 0.0f);
    EXPECT_FLOAT_EQ(brush->setupBlockHeight(), 0.0f);
    EXPECT_FLOAT_EQ(brush->zOffset(), 3.0f);
    EXPECT_EQ(brush->xyFeedrate(), 5000.0);
    EXPECT_EQ(brush->zFeedrate(), 3000.0);
    EXPECT_EQ(brush->zAccel(), 1000);
    EXPECT_EQ(brush->refillMode(), 1);
    EXPECT_TRUE(brush->holdOnToolchange());
    EXPECT_FLOAT_EQ(brush->refillDist(), 200.0f);
    EXPECT_TRUE(brush->enableMacros());
    EXPECT_EQ(brush->primeActionCount(), 3);
    EXPECT_FALSE(brush->storedPrimeAction().isEmpty());
    EXPECT_FALSE(brush->storedRefillAction().isEmpty());
    // Matches the two palettes, with 8 and 12 wells, that palettesByFamily allows for this family.
    EXPECT_EQ(brush->getAllPaletteMacroLocations().size(), 2);
    // Four lists of well numbers, counted from 1 and all within the eight wells of k8Pan. Lists
    // compare in order, so {7, 8} in the last place would not be equal.
    const rv::tools::PaletteMacroLocations expected {{6}, {1}, {5}, {8, 7}};
    EXPECT_EQ(brush->getAllPaletteMacroLocations().value(k8Pan), expected);

    // Ovoline pens carry neither accelerations nor macro keys.
    const QJsonObject sharpie = readObject(QStringLiteral(":/default_groupings/ovoline/groupings/"
                                                          "Default_Grouping_1.json"))["tools"]
                                    .toArray()
                                    .first()
                                    .toObject();
    // Checked on the raw JSON, because a tool that has been read would answer with some value for
    // each of these. No acceleration is compared for this tool below.
    for (const char *key : {"zAccel", "xAccel", "yAccel", "enableMacros", "startAction", "changeAction",
             "primeAction", "refillAction", "preRefillAction", "postRefillAction"})
        EXPECT_FALSE(sharpie.contains(key)) << key;
    const auto ovoline = readTool(sharpie);
    ASSERT_TRUE(ovoline);
    EXPECT_EQ(ovoline->name(), QStringLiteral("Black-Sharpie-UltraFine"));
    EXPECT_EQ(ovoline->type(), rv::tools::RvTool::Felt);
    EXPECT_FLOAT_EQ(ovoline->penUpHeight(), 7.0f);
    EXPECT_FLOAT_EQ(ovoline->drawDepth(), 3.0f);
    EXPECT_FLOAT_EQ(ovoline->setupBlockHeight(), 0.0f);
    EXPECT_FLOAT_EQ(ovoline->zOffset(), 8.0f);
    EXPECT_EQ(ovoline->xyFeedrate(), 2000.0);
    EXPECT_EQ(ovoline->zFeedrate(), 2000.0);
    EXPECT_EQ(ovoline->refillMode(), 0);
    EXPECT_TRUE(ovoline->holdOnToolchange());
}

// Expected values for one tool template. The rows are filled by position, so adding or moving a
// field shifts the numbers after it, and most of them would still compile.
struct TemplateCase
{
    const char *file;
    const char *name;
    const char *uuid;
    // The plain number of the tool type, compared after a cast to int, so renumbering the enum
    // breaks the rows.
    int type;
    const char *manufacturer;
    // In the ballpoint row these are 14, 2, 3.5, 3 and 500, followed by the two feed rates, 10000
    // and 5000.
    float penUp, drawDepth, setup, width, refillDist;
    double xyFeed, zFeed;
    // A single value stands for both directions; a template with different x and y clearances
    // would need a second field.
    float clearance;
    float alpha;
};

TEST(DefaultToolTemplates, ReadAsTheTableSays)
{
    const TemplateCase cases[] = {
        {"ballpoint.json", "Ballpoint Template", "{00000001-0000-0000-0000-000000000001}", 0, "Rivvel", 14, 2,
            3.5f, 3, 500, 10000, 5000, 2, 0},
        {"empty_template.json", "Blank Template", "{00000001-0000-0000-0000-000000000002}", 0, "", 0, 0, 0, 0,
            0, 0, 0, 0, 0},
        {"watercolor_template.json", "Watercolor Template", "{00000001-0000-0000-0000-000000000003}", 4,
            "Rivvel", 14, 3, 3.5f, 3, 200, 5000, 3000, 2, 255},
    };
    for (const TemplateCase &c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject object = readObject(QStringLiteral(":/default_tools/templates/") + c.file);
        // The key is missing from the file, yet the tool reports mode 1 further down: that is what
        // reading leaves in place when nothing is stored.
        EXPECT_FALSE(object.contains("refillMode"));
        // A missing key would give an undefined value, which never equals a string, so the key
        // itself has to be present.
        EXPECT_EQ(object.value("paintingMode"), QJsonValue(QString()));
        EXPECT_TRUE(object.contains("paletteXLocation") && object.contains("paletteYLocation"));
        const auto tool = readTool(object);
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(tool->uniqueID(), QString::fromLatin1(c.uuid));
        EXPECT_EQ(int(tool->type()), c.type);
        EXPECT_EQ(tool->manufacturer(), QString::fromLatin1(c.manufacturer));
        EXPECT_FLOAT_EQ(tool->penUpHeight(), c.penUp);
        EXPECT_FLOAT_EQ(tool->drawDepth(), c.drawDepth);
        EXPECT_FLOAT_EQ(tool->setupBlockHeight(), c.setup);
        EXPECT_FLOAT_EQ(tool->toolWidth(), c.width);
        EXPECT_FLOAT_EQ(tool->refillDist(), c.refillDist);
        EXPECT_EQ(tool->xyFeedrate(), c.xyFeed);
        EXPECT_EQ(tool->zFeedrate(), c.zFeed);
        EXPECT_FLOAT_EQ(tool->xClearance(), c.clearance);
        EXPECT_FLOAT_EQ(tool->yClearance(), c.clearance);
        EXPECT_FLOAT_EQ(tool->color()->alpha(), c.alpha);
        EXPECT_EQ(tool->refillMode(), 1);
        EXPECT_FALSE(tool->isCustom());
        EXPECT_FALSE(tool->hasOffset());
        EXPECT_FLOAT_EQ(tool->flowRate(), 0.0f);
    }

    const auto watercolor
        = readTool(readObject(QStringLiteral(":/default_tools/templates/watercolor_template.json")));
    ASSERT_TRUE(watercolor);
    // Values that only the watercolor template is checked for, so they stand outside the table.
    EXPECT_FLOAT_EQ(watercolor->toolMacroXOffset(), 43.0f);
    EXPECT_TRUE(watercolor->refillAfterInstall());
    EXPECT_TRUE(watercolor->useCustomRefill());
    EXPECT_EQ(watercolor->storedChangeAction(), QStringLiteral("G0 X0 Y0 ( Watercolor Refill)\nM0\n"));
    // The text is compared with its placeholders, such as {zRefill}, still in it, so the stored
    // form is the unexpanded one. Each G2 line ends where it starts, at X5 Y0, with its centre 5
    // to the left, which makes a full circle of radius 5 around the origin; the tool makes three
    // of them before it lifts.
    EXPECT_EQ(watercolor->storedRefillAction(),
        QStringLiteral("G0 X5 Y0\nG1 Z{zRefill}\nG1 F{xyFeedrate}\nG2 X5 Y0 I-5 J0\nG2 X5 Y0 I-5 J0\n"
                       "G2 X5 Y0 I-5 J0\nG1 Z{zTravel}\n"));
    const QString scrubs = watercolor->storedPreRefillAction();
    // The macro has to lift before its first sideways move and lower only at Y35, midway between
    // the strokes to Y45 and Y25.
    EXPECT_TRUE(
        scrubs.startsWith(QStringLiteral("G1 Z{zTravel}\nG0 X0 Y35\nG1 Z{zEngage}\nG1 Y45\nG1 Y25\n")));
    // Three plunges and four lifts fit together as one lift at the start and one after each
    // plunge. An equal count would mean that the tool is moved or left while still down.
    EXPECT_EQ(scrubs.count(QStringLiteral("G1 Z{zEngage}")), 3);
    EXPECT_EQ(scrubs.count(QStringLiteral("G1 Z{zTravel}")), 4);
    // The end points form pairs 20 apart, 45 and 25, 120 and 100, 180 and 160, and each is visited
    // three times. The line break is part of the search text, so a longer number starting with the
    // same digits would not be counted.
    for (const char *line : {"G1 Y45\n", "G1 Y25\n", "G1 Y120\n", "G1 Y100\n", "G1 Y180\n", "G1 Y160\n"})
        EXPECT_EQ(scrubs.count(QString::fromLatin1(line)), 3) << line;
    EXPECT_TRUE(scrubs.endsWith(QStringLiteral("G1 Y160\nG1 Z{zTravel}\n")));
}

}  // namespace
