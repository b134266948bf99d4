#pragma once

#include "tools/RvPaletteListModel.h"

namespace rv::tools {

// The built-in palettes: "No Palette", the three resource palettes, and the
// three dual palettes while a large drawing frame (machine 1-3) is selected.
class RvDefaultPalettesModel : public RvPaletteListModel
{
    Q_OBJECT

public:
    explicit RvDefaultPalettesModel(QObject *parent = nullptr);

    // Replaces the machine palettes: new objects and rows on every call.
    void loadMachinePalettes(int machineType);

private:
    void loadDefaultPalettes();
    void removeMachinePalettes();
    RvPaletteWrapper *loadResourcePalette(const QString &fileName);

    QList<RvPaletteWrapper *> machinePalettes;
};

}  // namespace rv::tools
