#pragma once

#include <QString>

#include "tools/RvPaletteListModel.h"

namespace rv::tools {

// The user's palettes: read from the user palettes folder and extended by
// imports, duplicates and palettes restored from projects. Files are named
// after the palette's UUID (lower-case, no braces) plus ".json".
class RvUserPalettesModel : public RvPaletteListModel
{
    Q_OBJECT

public:
    explicit RvUserPalettesModel(QObject *parent = nullptr);

    // Takes the palette over as a new last row; null is ignored.
    Q_INVOKABLE void addPalette(RvPaletteWrapper *palette);
    // Removes the row and deletes the palette's file, unless another listed
    // palette carries the same UUID (a copied file) and still needs it.
    Q_INVOKABLE void removePalette(int row);
    // Appends the folder's "*.json" palettes, sorted by name without case;
    // files that don't load are skipped and left on disk.
    Q_INVOKABLE void loadUserPalettes(const QString &directory);
    Q_INVOKABLE bool savePalette(int row, const QString &filepath);

    QString directory() const { return m_directory; }

private:
    void appendRow(RvPaletteWrapper *palette);

    QString m_directory;
};

}  // namespace rv::tools
