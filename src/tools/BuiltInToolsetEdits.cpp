#include "tools/BuiltInToolsetEdits.h"

#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/ToolsetEditCopy.h"

namespace rv::tools {

BuiltInToolsetEdits::BuiltInToolsetEdits() = default;
BuiltInToolsetEdits::~BuiltInToolsetEdits() = default;

void BuiltInToolsetEdits::record(
    const QUuid &toolset, const RvTool &settings, const QString &name, const QVariantMap &various)
{
    std::unique_ptr<RvTool> copy = settings.clone();
    // A clone always has a colour of its own; a copy without one stands for
    // members of differing colours, which must stay theirs.
    if (!settings.color())
        copy->setColorPointer(nullptr);
    m_edits[toolset] = Edit {std::move(copy), name, various};
}

void BuiltInToolsetEdits::reapply(RvToolGroupingModel &builtInToolsets) const
{
    for (const auto &[uuid, edit] : m_edits) {
        RvToolGrouping *toolset = builtInToolsets.getGroupingByID(uuid);
        if (!toolset)
            continue;
        ToolsetEditCopy::apply(toolset, edit.settings.get(), edit.various);
        if (!edit.name.isEmpty())
            toolset->setName(edit.name);
    }
}

}  // namespace rv::tools
