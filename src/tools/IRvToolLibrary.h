#pragma once

#include <QString>
#include <QtPlugin>

namespace rv::tools {

class RvPaletteWrapper;
class RvTool;
class RvToolAssignmentManager;

// What G-code generation needs of the tool library: the tools by ID, the
// selected palette and the assignment of document keys to tools.
class IRvToolLibrary
{
public:
    virtual ~IRvToolLibrary() = default;

    // Never null.
    virtual RvToolAssignmentManager *toolAssignmentManager() = 0;
    // The selected toolset first; the ID must be the braced lower-case text.
    virtual RvTool *getToolByID(const QString &id) = 0;
    virtual RvPaletteWrapper *getSelectedPalette() const = 0;
};

}  // namespace rv::tools

Q_DECLARE_INTERFACE(rv::tools::IRvToolLibrary, "IRvToolLibrary")
