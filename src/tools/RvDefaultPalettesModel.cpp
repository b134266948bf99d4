/*
 * Fills the shared palette list in two parts: fixed rows set up in the constructor, and a tail of
 * machine rows that loadMachinePalettes swaps. Both parts read resource files through
 * loadResourcePalette, and a file that fails is logged and skipped. A machine palette sits in
 * palettes and in machinePalettes, so the two lists must change together.
 */
#include "tools/RvDefaultPalettesModel.h"

#include <QUuid>

#include "tools/LogCategories.h"
#include "tools/RvPaletteWrapper.h"

namespace rv::tools {

namespace {
const QString kResourceFolder = QStringLiteral(":/default_tools/palettes/");
const char *const kDefaultFiles[] = {"4x4palette.json", "8x4palette.json", "8x8palette.json"};
const char *const kDualFiles[] = {"4x4dual_palette.json", "8x4dual_palette.json", "8x8dual_palette.json"};
}  // namespace

RvDefaultPalettesModel::RvDefaultPalettesModel(QObject *parent)
    : RvPaletteListModel(true, parent)
{
    loadDefaultPalettes();
}

// A wrapper that fails to load is deleted at once; as a child it would otherwise live as long as
// the model.
RvPaletteWrapper *RvDefaultPalettesModel::loadResourcePalette(const QString &fileName)
{
    auto *palette = new RvPaletteWrapper(this);
    if (palette->loadFromDisk(kResourceFolder + fileName))
        return palette;
    delete palette;
    return nullptr;
}

// Sends no row signals, because it runs in the constructor, before a view can be attached.
void RvDefaultPalettesModel::loadDefaultPalettes()
{
    auto *none = new RvPaletteWrapper(this);
    none->setUuid(QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
    none->setName(QStringLiteral("No Palette"));
    palettes.append(none);
    for (const char *fileName : kDefaultFiles) {
        if (RvPaletteWrapper *palette = loadResourcePalette(QString::fromLatin1(fileName)))
            palettes.append(palette);
        else
            qCWarning(logTools).noquote()
                << "Failed to load default palette from" << kResourceFolder + fileName;
    }
}

void RvDefaultPalettesModel::removeMachinePalettes()
{
    for (auto it = machinePalettes.crbegin(); it != machinePalettes.crend(); ++it) {
        const qsizetype row = palettes.indexOf(*it);
        if (row < 0)
            continue;
        // The palette is deleted after endRemoveRows, so views have dropped the row before its
        // object goes.
        beginRemoveRows(QModelIndex(), int(row), int(row));
        palettes.removeAt(row);
        endRemoveRows();
        delete *it;
    }
    machinePalettes.clear();
}

void RvDefaultPalettesModel::loadMachinePalettes(int machineType)
{
    removeMachinePalettes();
    if (machineType < 1 || machineType > 3)
        return;
    for (const char *fileName : kDualFiles) {
        RvPaletteWrapper *palette = loadResourcePalette(QString::fromLatin1(fileName));
        if (!palette) {
            qCWarning(logTools).noquote() << "Failed to load Canvero palette:" << fileName;
            continue;
        }
        // The row is read before the append: with four rows present, the first dual palette goes
        // in at row 4.
        beginInsertRows(QModelIndex(), rowCount(), rowCount());
        palettes.append(palette);
        machinePalettes.append(palette);
        endInsertRows();
    }
}

}  // namespace rv::tools
