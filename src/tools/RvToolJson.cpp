/*
 * Turns a tool into a JSON object and back, and names and deletes its file. Most fields go through
 * one table, in which an entry joins a key, a member of Fields and a reading rule; writing and
 * reading walk the same table. Identity, colour, machines, version, palette locations and the
 * approach zone have code of their own. Reading checks the required keys first, then fills the
 * basic fields and the colour, which can still refuse the tool, then the optional fields, and last
 * the approach zone, which builds on them.
 */
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <span>
#include <type_traits>
#include <variant>

#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/StoredNames.h"
#include "tools/ToolPaths.h"

namespace rv::tools {

namespace {

const QString kColorKey = QStringLiteral("color");
const QString kUniqueIdKey = QStringLiteral("uniqueID");
// This key and the one for slowPastContact are spelled again in JsonKey::all(), which writes them,
// while readApproachZone() looks them up by these constants. The spellings must match, or a stored
// value is not found again.
const QString kApproachAbovePaperKey = QStringLiteral("approachAbovePaper");
const QString kApproachHeightKey = QStringLiteral("approachHeight");
const QString kSlowPastContactKey = QStringLiteral("slowPastContact");
const QString kCompatibleMachinesKey = QStringLiteral("compatibleMachines");
const QString kToolVersionKey = QStringLiteral("toolVersion");
const QString kPaletteLocationsKey = QStringLiteral("paletteMacroLocations");

// The smallest zone that reading lets stand; 0 stays 0 and means no zone.
constexpr float kMinimumApproach = 0.25f;
// Used when a file gives nothing to derive the slow zone from, and as the upper limit when it is
// derived.
constexpr float kSlowPastContactDefault = 0.3f;

// Writing and reading both loop over this table, so a list added here is stored and restored
// without further code.
const struct
{
    QLatin1String key;
    QList<size_t> PaletteMacroLocations::*list;
} kPaletteListKeys[] = {
    {QLatin1String("preRefillLocations"), &PaletteMacroLocations::preRefillLocations},
    {QLatin1String("refillLocations"), &PaletteMacroLocations::refillLocations},
    {QLatin1String("postRefillLocations"), &PaletteMacroLocations::postRefillLocations},
    {QLatin1String("primeLocations"), &PaletteMacroLocations::primeLocations},
};

// Approach heights count from the pen-down depth for pens and from the
// paper for brushes.
float approachBase(const RvTool &tool)
{
    return tool.isBrushTool() ? 0.0f : tool.drawDepth();
}

// Older readers know only this form of the approach zone.
float derivedApproachHeight(const RvTool &tool)
{
    const float base = approachBase(tool);
    // A base at or below the threshold, or a zone that is not above 0, is stored as 0. Past this
    // check a pen-down depth of 2 and a zone of 0.5 give 2.5; readApproachZone() subtracts the
    // base again when it finds only this key.
    if (base <= kVariousThreshold || !(tool.approachAbovePaper() > 0.0f))
        return 0.0f;
    return base + tool.approachAbovePaper();
}

QJsonObject paletteLocationsToJson(const PaletteMacroLocationMap &map)
{
    QJsonObject json;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        QJsonObject lists;
        for (const auto &list : kPaletteListKeys) {
            QJsonArray numbers;
            // As qint64 the number is held as an integer and read back with toInteger(), so it is
            // not rounded on the way through a double.
            for (size_t number : entry.value().*list.list)
                numbers.append(qint64(number));
            lists.insert(list.key, numbers);
        }
        json.insert(entry.key().toString(QUuid::WithBraces), lists);
    }
    return json;
}

PaletteMacroLocations paletteLocationsFromJson(const QJsonObject &json)
{
    PaletteMacroLocations locations;
    for (const auto &list : kPaletteListKeys) {
        // A list that is missing or is no array reads as empty and leaves the other three
        // unaffected.
        const QJsonArray numbers = json.value(list.key).toArray();
        for (const QJsonValue &number : numbers)
            (locations.*list.list).append(size_t(number.toInteger(0)));
    }
    return locations;
}

PaletteMacroLocationMap paletteLocationMapFromJson(const QJsonObject &json)
{
    PaletteMacroLocationMap map;
    for (auto member = json.begin(); member != json.end(); ++member) {
        const QUuid palette = QUuid::fromString(member.key());
        // A bad key costs only its own entry; the other palettes are still read.
        if (palette.isNull()) {
            qWarning() << "Invalid palette UUID in paletteMacroLocations:" << member.key();
            continue;
        }
        if (member.value().isObject())
            map.insert(palette, paletteLocationsFromJson(member.value().toObject()));
    }
    return map;
}

}  // namespace

// One stored field of the tool object. The table lists them in reading
// order; the file itself keeps its keys sorted.
struct RvTool::JsonKey
{
    // The rule governs reading only; whether a key is written is up to isWritten(). Required and
    // Always fields are read before the colour, the IfPresent kinds and ThroughSetter after it.
    // Both loops in fromJson() pass over ByHand entries, which readApproachZone() handles.
    enum Reading {
        Required,  // reading fails without it
        Always,  // absent reads as 0 or empty
        IfPresent,
        IfPresentElseFresh,  // absent gives the fresh tool's value
        ThroughSetter,  // if present, with the setter's clamp, edit mark and signals
        ByHand,  // written from the table, read by its own rule
    };
    // Counts read 64 bits and keep the low 32.
    struct Count
    {
        int Fields::*field;
    };
    using Field = std::variant<bool Fields::*, float Fields::*, double Fields::*, int Fields::*, Count,
        QString Fields::*, ToolType Fields::*>;

    QLatin1String name;
    Field field;
    Reading reading;
    // A custom Z is written only while its action takes its own Z.
    int Fields::*writtenWithOwnSource = nullptr;
    void (RvTool::*setter)(int) = nullptr;

    static std::span<const JsonKey> all();

    // With any other source the key is left out. As the custom Z keys are IfPresent, a tool read
    // from such a file keeps the Z it started with.
    bool isWritten(const Fields &fields) const
    {
        return !writtenWithOwnSource || fields.*writtenWithOwnSource == MacroZSource::Own;
    }

    QJsonValue write(const Fields &fields) const
    {
        // The return type is spelled out because std::visit needs the same one for every
        // alternative, while the branches yield different types. The tool type is stored as its
        // number, so renumbering ToolType would change the meaning of stored tools.
        return std::visit(
            [&](auto member) -> QJsonValue {
                if constexpr (std::is_same_v<decltype(member), Count>)
                    return fields.*member.field;
                else if constexpr (std::is_same_v<decltype(member), float Fields::*>)
                    return double(fields.*member);
                else if constexpr (std::is_same_v<decltype(member), ToolType Fields::*>)
                    return int(fields.*member);
                else
                    return fields.*member;
            },
            field);
    }

    // A value of the wrong type does not keep the field's former content but reads as false, 0 or
    // empty: the string "5" in a float field gives 0, and so does 2.5 in an int field. For a
    // Count, 4294967297 keeps its low 32 bits and gives 1, where toInt() would give 0.
    void read(Fields &fields, const QJsonValue &value) const
    {
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, bool Fields::*>)
                    fields.*member = value.toBool(false);
                else if constexpr (std::is_same_v<Member, float Fields::*>)
                    fields.*member = float(value.toDouble(0.0));
                else if constexpr (std::is_same_v<Member, double Fields::*>)
                    fields.*member = value.toDouble(0.0);
                else if constexpr (std::is_same_v<Member, int Fields::*>)
                    fields.*member = value.toInt(0);
                else if constexpr (std::is_same_v<Member, Count>)
                    fields.*member.field = int(quint32(value.toInteger(0)));
                else if constexpr (std::is_same_v<Member, QString Fields::*>)
                    fields.*member = value.toString();
                else
                    fields.*member = ToolType(value.toInt(0));
            },
            field);
    }

    // Resets the field to the default of a newly built Fields, so an absent key does not leave an
    // earlier value behind, as it does with IfPresent.
    void copyFresh(Fields &fields) const
    {
        // Built once, on first use, and only read afterwards.
        static const Fields fresh {};
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), Count>)
                    fields.*member.field = fresh.*member.field;
                else
                    fields.*member = fresh.*member;
            },
            field);
    }
};

// A new stored field takes one entry here. IfPresent suits it, since a file without the key then
// leaves the initial value; Required would make fromJson() refuse files that lack it. The key is
// independent of the member's name, as with "refillZ" and refillCustomZ, so a member can be
// renamed while its key must stay. The table is static, so the returned span stays valid.
std::span<const RvTool::JsonKey> RvTool::JsonKey::all()
{
    using F = Fields;
    // QLatin1String does not copy its text, so the names have to be literals that outlive the
    // table.
    const auto key = [](const char *name) { return QLatin1String(name); };
    static const JsonKey keys[] = {
        {key("isCustom"), &F::isCustom, Required},
        {key("toolWidth"), &F::toolWidth, Required},
        {key("refillDist"), &F::refillDist, Required},
        {key("hasOffset"), &F::hasOffset, Required},
        {key("toolXOffset"), &F::toolXOffset, Required},
        {key("toolYOffset"), &F::toolYOffset, Required},
        {key("toolMacroXOffset"), &F::toolMacroXOffset, Always},
        {key("toolMacroYOffset"), &F::toolMacroYOffset, Always},
        {key("toolMacroZOffset"), &F::toolMacroZOffset, Always},
        {key("flowRate"), &F::flowRate, Required},
        {key("xClearance"), &F::xClearance, Required},
        {key("yClearance"), &F::yClearance, Required},
        {key("name"), &F::name, Required},
        {key("manufacturer"), &F::manufacturer, Required},
        {key("date"), &F::date, Required},
        // An export's version object stands here too and reads as empty.
        {key("versionNumber"), &F::versionNumber, Required},
        {key("description"), &F::description, Always},
        {key("type"), &F::type, IfPresent},
        {key("position"), &F::position, IfPresent},
        {key("washDepth"), &F::washDepth, IfPresent},
        {key("paintingMode"), &F::paintingMode, IfPresentElseFresh},
        {key("startAction"), &F::startAction, IfPresent},
        {key("changeAction"), &F::changeAction, IfPresent},
        {key("holdOnToolchange"), &F::holdOnToolchange, IfPresent},
        {key("primeAction"), &F::primeAction, IfPresent},
        {key("refillAction"), &F::refillAction, IfPresent},
        {key("penUpHeight"), &F::penUpHeight, IfPresent},
        {key("enableMacros"), &F::enableMacros, IfPresent},
        {key("setupBlockHeight"), &F::setupBlockHeight, IfPresent},
        {key("drawDepth"), &F::drawDepth, IfPresent},
        {key("zOffset"), &F::zOffset, IfPresent},
        {key("waterDishZOffset"), &F::waterDishZOffset, IfPresent},
        {key("paintPanZOffset"), &F::paintPanZOffset, IfPresent},
        {key("xyFeedrate"), &F::xyFeedrate, IfPresent},
        {key("zFeedrate"), &F::zFeedrate, IfPresent},
        {key("xAccel"), &F::xAccel, IfPresent},
        {key("yAccel"), &F::yAccel, IfPresent},
        {key("zAccel"), &F::zAccel, IfPresent},
        {key("autoChangeColors"), &F::autoChangeColors, IfPresent},
        {key("reInkAfterDistance"), &F::reInkAfterDistance, IfPresent},
        {key("reInkPerStroke"), &F::reInkPerStroke, IfPresent},
        {key("preDipInWater"), &F::preDipInWater, IfPresent},
        {key("postDipInWater"), &F::postDipInWater, IfPresent},
        {key("reInkWithWaterOnly"), &F::reInkWithWaterOnly, IfPresent},
        {key("refillAfterInstall"), &F::refillAfterInstall, IfPresent},
        {key("enableLeadInOut"), &F::enableLeadInOut, IfPresent},
        {key("leadAngle"), &F::leadAngle, IfPresent},
        {key("touchdownSpeed"), &F::touchdownSpeed, IfPresent},
        {key("enableTwoStageLift"), &F::enableTwoStageLift, IfPresent},
        {key("liftApproachHeight"), &F::liftApproachHeight, IfPresent},
        {key("liftTouchdownSpeed"), &F::liftTouchdownSpeed, IfPresent},
        {key("useCustomRefill"), &F::useCustomRefill, IfPresent},
        {key("preRefillAction"), &F::preRefillAction, IfPresent},
        {key("postRefillAction"), &F::postRefillAction, IfPresent},
        {key("refillByInterval"), &F::refillByInterval, IfPresent},
        {key("preRefillInterval"), &F::preRefillInterval, ThroughSetter, nullptr,
            &RvTool::setPreRefillInterval},
        {key("postRefillInterval"), &F::postRefillInterval, IfPresent},
        {key("refillInterval"), &F::refillInterval, IfPresent},
        {key("primeActionCount"), Count {&F::primeActionCount}, IfPresent},
        {key("preRefillActionCount"), Count {&F::preRefillActionCount}, IfPresent},
        {key("refillActionCount"), Count {&F::refillActionCount}, IfPresent},
        {key("postRefillActionCount"), Count {&F::postRefillActionCount}, IfPresent},
        {key("primeActionSource"), &F::primeActionSource, IfPresent},
        {key("preRefillActionSource"), &F::preRefillActionSource, IfPresent},
        {key("refillActionSource"), &F::refillActionSource, IfPresent},
        {key("postRefillActionSource"), &F::postRefillActionSource, IfPresent},
        {key("preRefillZ"), &F::preRefillCustomZ, IfPresent, &F::preRefillActionSource},
        {key("refillZ"), &F::refillCustomZ, IfPresent, &F::refillActionSource},
        {key("postRefillZ"), &F::postRefillCustomZ, IfPresent, &F::postRefillActionSource},
        {key("primeZ"), &F::primeCustomZ, IfPresent, &F::primeActionSource},
        {key("refillMode"), &F::refillMode, IfPresent},
        {key("approachAbovePaper"), &F::approachAbovePaper, ByHand},
        {key("slowPastContact"), &F::slowPastContact, ByHand},
    };
    return keys;
}

QJsonObject RvTool::toJson() const
{
    QJsonObject json;
    for (const JsonKey &key : JsonKey::all()) {
        if (key.isWritten(m_fields))
            json.insert(key.name, key.write(m_fields));
    }
    json.insert(kUniqueIdKey, uniqueID());
    // The key is written even without a colour, because fromJson() refuses an object that lacks it
    // but accepts null.
    json.insert(kColorKey, m_color ? QJsonValue(m_color->toJson()) : QJsonValue(QJsonValue::Null));
    // Written beside "approachAbovePaper" from the table; readApproachZone() ignores this form
    // when the other is present.
    json.insert(kApproachHeightKey, double(derivedApproachHeight(*this)));
    QJsonArray machines;
    for (int machine : m_fields.compatibleMachines)
        machines.append(machine);
    json.insert(kCompatibleMachinesKey, machines);
    json.insert(kToolVersionKey, m_fields.toolVersion.toJson());
    json.insert(kPaletteLocationsKey, paletteLocationsToJson(m_fields.paletteMacroLocations));
    return json;
}

bool RvTool::fromJson(const QJsonObject &json)
{
    const auto all = JsonKey::all();
    // Runs before anything is stored, so an incomplete object leaves the tool untouched. Only the
    // presence of the keys is tested: a toolWidth holding text passes and then reads as 0.
    const bool complete = json.contains(kColorKey)
        && std::all_of(all.begin(), all.end(),
            [&](const JsonKey &key) { return key.reading != JsonKey::Required || json.contains(key.name); });
    if (!complete)
        return false;

    // The plain fields come first and stay read even when the colour then
    // refuses the tool; callers discard such a tool.
    for (const JsonKey &key : all) {
        if (key.reading == JsonKey::Required || key.reading == JsonKey::Always)
            key.read(m_fields, json.value(key.name));
    }
    m_fields.name = boundedStoredName(m_fields.name, "Tool");
    // A file without an identity gets a new one on each read, which also changes the name
    // fileName() returns.
    m_uuid = json.contains(kUniqueIdKey) ? QUuid::fromString(json.value(kUniqueIdKey).toString())
                                         : QUuid::createUuid();
    if (!readColor(json.value(kColorKey)))
        return false;

    // Fields are stored without signals: reading fills a fresh tool.
    for (const JsonKey &key : all) {
        // An absent IfPresent key leaves the field as it is, so the result depends on the tool
        // having its initial values beforehand.
        const bool present = json.contains(key.name);
        if (key.reading == JsonKey::IfPresentElseFresh && !present)
            key.copyFresh(m_fields);
        if (!present)
            continue;
        if (key.reading == JsonKey::IfPresent || key.reading == JsonKey::IfPresentElseFresh)
            key.read(m_fields, json.value(key.name));
        else if (key.reading == JsonKey::ThroughSetter)
            (this->*key.setter)(json.value(key.name).toInt(0));
    }
    readLists(json);
    // Has to follow the loop above: converting an old height needs the tool's kind and pen-down
    // depth, and before the loop these would still be the initial ones.
    readApproachZone(json);

    // Cleared at the end because a ThroughSetter key marks the tool as edited, although it was
    // only read.
    m_fields.isEdited = false;
    emit paletteMacroLocationsChanged();
    return true;
}

// A colour of the wrong type rejects the whole tool; one that fails to parse
// only costs the tool its colour.
bool RvTool::readColor(const QJsonValue &value)
{
    if (value.isObject()) {
        // Parsing into the existing colour object keeps pointers to it valid.
        if (m_color && m_color->fromJson(value.toObject()))
            return true;
        qCWarning(logTools, "Failed to parse color data");
    } else if (!value.isNull()) {
        // Reached for a number, text, array or boolean; null skips both branches and gets a new
        // colour without a warning.
        qCWarning(logTools, "Invalid color data type in JSON");
        return false;
    }
    // The colour property may point at a colour the tool does not own.
    if (m_color && m_color->parent() == this)
        delete m_color;
    // Serves both null and an object that could not be parsed.
    adoptNewColor();
    return true;
}

void RvTool::readLists(const QJsonObject &json)
{
    // The stored list replaces the old one instead of adding to it, and a missing key leaves it
    // empty.
    m_fields.compatibleMachines.clear();
    const QJsonArray machines = json.value(kCompatibleMachinesKey).toArray();
    for (const QJsonValue &machine : machines)
        m_fields.compatibleMachines.append(machine.toInt(0));

    const QJsonValue version = json.value(kToolVersionKey);
    // A version that is absent or no object leaves the tool's own value in place.
    if (version.isObject())
        m_fields.toolVersion.fromJson(version.toObject());

    // A missing key turns into an empty object here, and so into an empty map.
    m_fields.paletteMacroLocations = paletteLocationMapFromJson(json.value(kPaletteLocationsKey).toObject());
}

// Older files measured the approach height from the pen-down depth
// ("approachHeight"); they are converted and their slow zone is derived.
void RvTool::readApproachZone(const QJsonObject &json)
{
    bool migrated = false;
    // The presence of the key decides, not its value: a stored 0 means no zone and does not fall
    // back to the old height.
    if (json.contains(kApproachAbovePaperKey)) {
        const float height = float(json.value(kApproachAbovePaperKey).toDouble(0.0));
        // Such a value is kept as read, since the limits below could alter it. Other heights above
        // 0 are raised to the minimum, so 0.1 becomes 0.25, and negative ones become 0.
        if (isVariousValue(height))
            m_fields.approachAbovePaper = height;
        else
            m_fields.approachAbovePaper = height > 0.0f ? std::max(kMinimumApproach, height) : 0.0f;
    } else {
        const float oldHeight = float(json.value(kApproachHeightKey).toDouble(0.0));
        // An old height of 0 or less means there was no zone to convert. For a pen with a pen-down
        // depth of 2, an old height of 2.5 becomes 0.5, while 2.1 leaves about 0.1 and is raised
        // to 0.25.
        migrated = oldHeight > 0.0f;
        m_fields.approachAbovePaper
            = migrated ? std::max(kMinimumApproach, oldHeight - approachBase(*this)) : 0.0f;
    }

    if (json.contains(kSlowPastContactKey)) {
        // A stored value is only kept from going below 0; the default sets no upper limit here.
        m_fields.slowPastContact = std::max(float(json.value(kSlowPastContactKey).toDouble(0.0)), 0.0f);
    } else if (!migrated) {
        m_fields.slowPastContact = kSlowPastContactDefault;
    } else if (m_fields.pressureDepth.pressureDepthModel) {
        // The smaller value wins: a margin of 0.2 gives 0.2, a margin of 0.5 gives 0.3.
        m_fields.slowPastContact = std::min(m_fields.pressureDepth.escapeMargin, kSlowPastContactDefault);
    } else if (isBrushTool()) {
        m_fields.slowPastContact = kSlowPastContactDefault;
    } else {
        // The pen-down depth limits the slow zone: a depth of 2 gives 0.3, a depth of 0.1 gives
        // 0.1, and a negative one gives 0.
        m_fields.slowPastContact = std::min(kSlowPastContactDefault, std::max(0.0f, m_fields.drawDepth));
    }
}

QString RvTool::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
}

QString RvTool::fileName() const
{
    // Built from the identity, so renaming a tool does not move its file.
    return ToolPaths::toolFolder() + QLatin1Char('/') + uniqueID() + QStringLiteral(".json");
}

bool RvTool::deleteFromDisk() const
{
    // A tool that is not custom keeps its file, and the result is false even when there is no
    // file. RvToolGrouping::deleteFromDisk() makes no such distinction.
    if (!m_fields.isCustom)
        return false;
    const QString path = fileName();
    // For a custom tool a missing file counts as deleted, so calling this twice succeeds both
    // times.
    return !QFile::exists(path) || QFile::remove(path);
}

}  // namespace rv::tools
