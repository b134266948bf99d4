/*
 * Holds replacement values for the settings of one target tool, stores them as JSON and sets them
 * on a tool. An invalid QVariant means that the setting is not overridden, and every method relies
 * on that. All of them walk kValues, in which the setter's parameter type decides both the JSON
 * type and the conversion, so a value needs only its entry in RV_TOOL_OVERRIDE_VALUES to be read,
 * written and applied.
 */
#include "tools/RvToolOverride.h"

#include <QJsonObject>

#include <algorithm>
#include <type_traits>
#include <variant>

#include "tools/RvTool.h"

namespace rv::tools {

namespace {

const QString kUuidKey = QStringLiteral("uuid");
const QString kTargetKey = QStringLiteral("targetToolUuid");

// Stands in the setter's place for a value that is kept and stored as a JSON object but that
// apply() sets on no tool.
struct NotApplied
{
};

using Setter = std::variant<void (RvTool::*)(bool), void (RvTool::*)(float), void (RvTool::*)(double),
    void (RvTool::*)(int), void (RvTool::*)(QString), void (RvTool::*)(RvTool::ToolType), NotApplied>;

struct OverrideValue
{
    QLatin1String key;
    // A pointer to a member, so one static table serves every RvToolOverride.
    QVariant RvToolOverride::*value;
    Setter setter;
};

// clang-format off
#define RV_TOOL_OVERRIDE_ROW(name, setter) {QLatin1String(#name), &RvToolOverride::name, setter},
// clang-format on
const OverrideValue kValues[] = {RV_TOOL_OVERRIDE_VALUES(RV_TOOL_OVERRIDE_ROW)};
#undef RV_TOOL_OVERRIDE_ROW

template <typename T> bool takes(const Setter &setter)
{
    return std::holds_alternative<void (RvTool::*)(T)>(setter);
}

QJsonValue toJsonValue(const QVariant &value, const Setter &setter)
{
    if (takes<bool>(setter))
        return value.toBool();
    if (takes<float>(setter) || takes<double>(setter))
        return value.toDouble();
    if (takes<int>(setter) || takes<RvTool::ToolType>(setter))
        return value.toInt();
    if (takes<QString>(setter))
        return value.toString();
    // Only NotApplied is left at this point.
    return value.toJsonObject();
}

// JSON of the wrong type becomes false, 0 or empty, and still a valid QVariant, so it counts as an
// override. An int row given 2.5 reads 0, because toInt takes whole numbers only.
QVariant fromJsonValue(const QJsonValue &json, const Setter &setter)
{
    if (takes<bool>(setter))
        return json.toBool(false);
    if (takes<float>(setter) || takes<double>(setter))
        return json.toDouble(0.0);
    if (takes<int>(setter) || takes<RvTool::ToolType>(setter))
        return json.toInt(0);
    if (takes<QString>(setter))
        return json.toString();
    return json.toObject();
}

void apply(RvTool &tool, const QVariant &value, const Setter &setter)
{
    std::visit(
        [&](auto set) {
            using Set = decltype(set);
            // Each branch is compiled only for its own setter type, as the call would not compile
            // for the others. NotApplied matches none, so nothing happens for it.
            if constexpr (std::is_same_v<Set, void (RvTool::*)(bool)>)
                (tool.*set)(value.toBool());
            else if constexpr (std::is_same_v<Set, void (RvTool::*)(float)>)
                (tool.*set)(float(value.toDouble()));
            else if constexpr (std::is_same_v<Set, void (RvTool::*)(double)>)
                (tool.*set)(value.toDouble());
            else if constexpr (std::is_same_v<Set, void (RvTool::*)(int)>)
                (tool.*set)(value.toInt());
            else if constexpr (std::is_same_v<Set, void (RvTool::*)(QString)>)
                (tool.*set)(value.toString());
            else if constexpr (std::is_same_v<Set, void (RvTool::*)(RvTool::ToolType)>)
                (tool.*set)(RvTool::ToolType(value.toInt()));
        },
        setter);
}

}  // namespace

RvToolOverride::RvToolOverride(QObject *parent)
    : QObject(parent)
    , uuid(QUuid::createUuid())
{ }

QString RvToolOverride::getTargetToolUuidString() const
{
    return targetToolUuid.toString(QUuid::WithBraces);
}

QJsonObject RvToolOverride::toJson() const
{
    QJsonObject json {{kUuidKey, uuid.toString(QUuid::WithBraces)}, {kTargetKey, getTargetToolUuidString()}};
    for (const OverrideValue &row : kValues) {
        // Unset values are left out, so a missing key means not overridden.
        const QVariant &value = this->*row.value;
        if (value.isValid())
            json.insert(row.key, toJsonValue(value, row.setter));
    }
    return json;
}

bool RvToolOverride::fromJson(const QJsonObject &json)
{
    // Tested before anything is assigned, so a refused object leaves this one unchanged.
    if (!json.contains(kUuidKey) || !json.contains(kTargetKey))
        return false;
    uuid = QUuid::fromString(json.value(kUuidKey).toString());
    targetToolUuid = QUuid::fromString(json.value(kTargetKey).toString());
    for (const OverrideValue &row : kValues) {
        // A missing key leaves the value as it was.
        if (json.contains(row.key))
            this->*row.value = fromJsonValue(json.value(row.key), row.setter);
    }
    return true;
}

// Sets the values in table order. The tool is not compared with targetToolUuid; choosing the right
// one is up to the caller.
void RvToolOverride::applyToTool(RvTool *tool) const
{
    if (!tool)
        return;
    for (const OverrideValue &row : kValues) {
        const QVariant &value = this->*row.value;
        if (value.isValid())
            apply(*tool, value, row.setter);
    }
}

// Tests validity and not content, so an override to false or 0 counts too.
bool RvToolOverride::hasOverrides() const
{
    return std::any_of(std::begin(kValues), std::end(kValues),
        [this](const OverrideValue &row) { return (this->*row.value).isValid(); });
}

}  // namespace rv::tools
