/*
 * Keeps a list of palettes in step with one folder of palette files. Loading remembers the folder
 * and passes each file that reads well to the same append step that palettes added from outside go
 * through. That step makes the model the parent and watches for renames. Removal rebuilds the file
 * name from the remembered folder and the palette's UUID, so a folder must have been loaded before
 * a file can be deleted.
 */
#include "tools/RvUserPalettesModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

#include "tools/LogCategories.h"
#include "tools/RvPaletteWrapper.h"

namespace rv::tools {

RvUserPalettesModel::RvUserPalettesModel(QObject *parent)
    : RvPaletteListModel(false, parent)
{ }

void RvUserPalettesModel::appendRow(RvPaletteWrapper *palette)
{
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    palette->setParent(this);
    palettes.append(palette);
    // The row is looked up when the signal arrives, since removing an earlier row shifts it. A
    // removed palette lives on until its deferred deletion; a rename in that time finds no row and
    // is ignored.
    connect(palette, &RvPaletteWrapper::nameChanged, this, [this, palette] {
        const qsizetype row = palettes.indexOf(palette);
        if (row < 0)
            return;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed, {NameRole, Qt::DisplayRole});
    });
    endInsertRows();
}

void RvUserPalettesModel::addPalette(RvPaletteWrapper *palette)
{
    if (palette)
        appendRow(palette);
}

void RvUserPalettesModel::removePalette(int row)
{
    RvPaletteWrapper *palette = getPaletteAt(row);
    if (!palette)
        return;
    const QUuid uuid = palette->uuid();
    if (m_directory.isEmpty()) {
        qCWarning(logTools) << "removePalette: no user palettes directory loaded;"
                            << "cannot delete the file for" << uuid << "- it will reappear on relaunch";
    } else {
        const bool sharedUuid = std::any_of(palettes.cbegin(), palettes.cend(),
            [&](RvPaletteWrapper *other) { return other != palette && other->uuid() == uuid; });
        const QString path = m_directory + QLatin1Char('/') + uuid.toString(QUuid::WithoutBraces) + ".json";
        if (sharedUuid && QFile::exists(path)) {
            qCWarning(logTools) << "removePalette: another listed palette has the UUID" << uuid
                                << "- keeping its file" << path;
        } else if (QFile::exists(path) && !QFile::remove(path)) {
            qCWarning(logTools) << "Failed to delete user palette file:" << path;
        }
    }
    // Views are told before the pointer leaves the list. deleteLater() keeps the palette alive
    // until control is back in the event loop, so handlers of the removal can still read it.
    beginRemoveRows(QModelIndex(), row, row);
    palettes.removeAt(row);
    palette->deleteLater();
    endRemoveRows();
}

void RvUserPalettesModel::loadUserPalettes(const QString &directory)
{
    // Remembered before the check, so a later removal looks in this folder even if it didn't exist
    // at load time.
    m_directory = directory;
    if (!QDir(directory).exists())
        return;
    // Name filters match without regard to case, so "C.JSON" is read too.
    const QFileInfoList files
        = QDir(directory, QStringLiteral("*.json"), QDir::Name | QDir::IgnoreCase, QDir::Files)
              .entryInfoList();
    for (const QFileInfo &file : files) {
        auto *palette = new RvPaletteWrapper(this);
        if (palette->loadFromDisk(file.absoluteFilePath())) {
            appendRow(palette);
            continue;
        }
        delete palette;
        qCWarning(logTools) << "  Failed to load palette from:" << file.absoluteFilePath();
    }
}

bool RvUserPalettesModel::savePalette(int row, const QString &filepath)
{
    RvPaletteWrapper *palette = getPaletteAt(row);
    return palette && palette->saveToDisk(filepath, true);
}

}  // namespace rv::tools
