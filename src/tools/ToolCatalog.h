#pragma once

class QString;
class QUuid;

namespace rv::tools {

class RvPaletteWrapper;
class RvTool;
class RvToolGrouping;

// The lookups the tool library's parts share: where a tool, a toolset or a
// palette of the library is found. Lookups never take ownership.
class ToolCatalog
{
public:
    // The main list only, by exact ID text.
    virtual RvTool *mainListTool(const QString &toolID) const = 0;
    // By UUID value (any text form); user toolsets before built-in ones.
    virtual RvToolGrouping *findGrouping(const QString &groupingID) const = 0;
    // User toolsets in row order, then built-in ones, by exact ID text.
    virtual RvTool *findToolInAnyGrouping(const QString &id) const = 0;
    // User and built-in palettes.
    virtual RvPaletteWrapper *findPalette(const QUuid &uuid) const = 0;

protected:
    ~ToolCatalog() = default;
};

}  // namespace rv::tools
