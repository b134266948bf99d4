#pragma once

// The setter rules that RvTool's translation units share.

#include <utility>

#include "tools/RvTool.h"

namespace rv::tools {

using ToolSignal = void (RvTool::*)();

template <typename T> bool isVarious(T value)
{
    return isVariousValue(static_cast<double>(value));
}

// Mark edited, store, emit; no comparison with the old value.
template <typename T> void storePlain(RvTool &tool, T &field, T value, ToolSignal changed)
{
    tool.setIsEdited(true);
    field = std::move(value);
    emit(tool.*changed)();
}

// Exact comparison, so a NaN is always a change.
template <typename T> bool storeOnChange(RvTool &tool, T &field, T value, ToolSignal changed)
{
    if (field == value)
        return false;
    storePlain(tool, field, std::move(value), changed);
    return true;
}

}  // namespace rv::tools
