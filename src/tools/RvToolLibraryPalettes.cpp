// Palette files: import, export, duplicate, replace from a file, the
// collision check before an import and unique palette names.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include "tools/LogCategories.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvToolLibrary.h"

// Brings palette files into the user's palettes, exports palettes and duplicates them. An import
// or duplicate is prepared as a separate palette, with its UUID and name settled first, and then
// goes to installUserPalette, which adds it to the user model and saves it, or takes it out again
// on failure. An overwriting import instead copies the file's content into the user palette with
// the same UUID and restores the old content if saving fails. Name and collision checks look at
// the combined model, overwriting at the user model alone.
QList<RvPaletteWrapper *> RvToolLibrary::allPalettes() const
{
    QList<RvPaletteWrapper *> palettes;
    for (int row = 0; row < m_combinedPaletteModel.rowCount(); ++row) {
        if (auto *palette = qobject_cast<RvPaletteWrapper *>(m_combinedPaletteModel.paletteAt(row)))
            palettes.append(palette);
    }
    return palettes;
}

// Gives back the trimmed name if it is free, otherwise the name with a number one above the
// highest in use; gaps aren't filled. With "Ink", "Ink (2)" and "Ink (5)" present, "Ink" becomes
// "Ink (6)"; with "Ink" alone it becomes "Ink (1)".
QString RvToolLibrary::generateUniquePaletteName(const QString &baseName) const
{
    const QString base = baseName.trimmed();
    if (base.isEmpty())
        return QStringLiteral("Palette");
    const QList<RvPaletteWrapper *> palettes = allPalettes();
    const bool taken = std::any_of(palettes.cbegin(), palettes.cend(),
        [&base](const RvPaletteWrapper *palette) { return palette->name() == base; });
    if (!taken)
        return base;
    // Escaping keeps brackets in the name literal, so the base "Ink (Copy)" matches "Ink (Copy)
    // (1)". The space before the number is optional, so "Ink(3)" counts for "Ink" too.
    const QRegularExpression numbered(
        QStringLiteral("^%1\\s*\\((\\d+)\\)$").arg(QRegularExpression::escape(base)));
    int highest = 0;
    for (const RvPaletteWrapper *palette : palettes) {
        const QRegularExpressionMatch match = numbered.match(palette->name());
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());  // too large reads as 0
    }
    return QStringLiteral("%1 (%2)").arg(base).arg(highest + 1);
}

// Returns null if the file can't be loaded. A returned palette belongs to the library but is in no
// model yet.
RvPaletteWrapper *RvToolLibrary::loadPaletteFile(const QString &filePath)
{
    auto *palette = new RvPaletteWrapper(this);
    if (palette->loadFromDisk(filePath))
        return palette;
    delete palette;
    return nullptr;
}

// The palette is in the model before its file exists, so both failure paths must remove it again
// to keep the list and the folder in step.
bool RvToolLibrary::installUserPalette(RvPaletteWrapper *palette, const QString &operation)
{
    m_userPalettesModel.addPalette(palette);
    const QString folder = userPalettesPath();
    // Removes by position, which relies on the new palette still being in the last row.
    const auto removeAgain
        = [this] { m_userPalettesModel.removePalette(m_userPalettesModel.rowCount() - 1); };
    if (!QDir().mkpath(folder)) {
        removeAgain();
        return reportFailure(operation, tr("Couldn't create the folder \"%1\".").arg(folder));
    }
    // The UUID forms the file name, so it must be final before this call; palettes with equal
    // names still get separate files.
    const QString path = folder + QLatin1Char('/') + palette->uuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".json");
    QString error;
    if (!palette->saveToDisk(path, true, &error)) {
        removeAgain();
        return reportFailure(operation, error);
    }
    return true;
}

bool RvToolLibrary::importPaletteFromFile(const QString &filePath)
{
    RvPaletteWrapper *palette = loadPaletteFile(filePath);
    if (!palette)
        return false;
    // A free UUID is kept, so a later collision check on the same file finds this palette.
    if (m_combinedPaletteModel.findPaletteByUuid(palette->uuid()))
        palette->generateNewUUID();
    const QString unique = generateUniquePaletteName(palette->name());
    // Compared with the trimmed name, so a free name with outer spaces isn't rewritten.
    if (unique != palette->name().trimmed())
        palette->setName(unique);
    return installUserPalette(palette, tr("Import Palette"));
}

// Without overwrite the palette gets a new UUID even if the file's is free, unlike in
// importPaletteFromFile. With overwrite, a missing counterpart is a failure and doesn't turn into
// a new import.
bool RvToolLibrary::importPaletteFromFileWithOverwrite(const QString &filePath, bool overwrite)
{
    RvPaletteWrapper *loaded = loadPaletteFile(filePath);
    if (!loaded)
        return false;
    if (!overwrite) {
        loaded->generateNewUUID();
        loaded->setName(generateUniquePaletteName(loaded->name()));
        return installUserPalette(loaded, tr("Import Palette"));
    }
    // From here on the loaded palette is just a source to copy from, and it is deleted on each
    // return.
    const std::unique_ptr<RvPaletteWrapper> incoming(loaded);
    RvPaletteWrapper *existing = nullptr;
    for (int row = 0; row < m_userPalettesModel.rowCount() && !existing; ++row) {
        RvPaletteWrapper *palette = m_userPalettesModel.getPaletteAt(row);
        if (palette && palette->uuid() == incoming->uuid())
            existing = palette;
    }
    if (!existing) {
        qCWarning(logTools) << "importPaletteFromFileWithOverwrite: no user palette found with UUID"
                            << incoming->uuid() << "-- nothing to overwrite";
        return false;
    }
    // The content is replaced in memory before it is saved, so without a backup a failed save
    // would leave the list showing content that isn't in the file.
    RvPaletteWrapper backup;
    backup.copyFrom(existing);
    existing->copyFrom(incoming.get());
    QString error;
    if (existing->saveToDisk(existing->sourcePath(), true, &error))
        return true;
    existing->copyFrom(&backup);
    return reportFailure(tr("Import Palette"), error);
}

bool RvToolLibrary::exportPaletteToFile(RvPaletteWrapper *palette, const QString &filePath)
{
    if (!palette) {
        qCWarning(logTools) << "Cannot export null palette";
        return false;
    }
    QString error;
    return palette->saveToDisk(filePath, false, &error) || reportFailure(tr("Export Palette"), error);
}

RvPaletteWrapper *RvToolLibrary::duplicatePalette(RvPaletteWrapper *sourcePalette)
{
    if (!sourcePalette) {
        qCWarning(logTools) << "Cannot duplicate null palette";
        return nullptr;
    }
    auto *palette = new RvPaletteWrapper(this);
    palette->copyFrom(sourcePalette);
    // The copy needs its own UUID before it is installed, or it would claim the source's file
    // name.
    palette->generateNewUUID();
    // Duplicating "Ink" gives "Ink (Copy)", and doing so again gives "Ink (Copy) (1)".
    palette->setName(generateUniquePaletteName(sourcePalette->name() + QStringLiteral(" (Copy)")));
    return installUserPalette(palette, tr("Duplicate Palette")) ? palette : nullptr;
}

// All three keys are present in each answer. An unreadable file counts as no collision, so false
// doesn't promise that an import will work. A hit may lie outside the user model, where an
// overwriting import wouldn't find it.
QVariantMap RvToolLibrary::checkPaletteImportCollision(const QString &filePath) const
{
    QVariantMap result {{QStringLiteral("collision"), false}, {QStringLiteral("existingName"), QString()},
        {QStringLiteral("existingIsReadOnly"), false}};
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    const QString uuidText = document.object().value(QStringLiteral("uuid")).toString();
    if (!document.isObject() || uuidText.isEmpty())
        return result;
    const RvPaletteWrapper *existing = m_combinedPaletteModel.findPaletteByUuid(QUuid::fromString(uuidText));
    if (!existing)
        return result;
    result.insert(QStringLiteral("collision"), true);
    result.insert(QStringLiteral("existingName"), existing->name());
    result.insert(QStringLiteral("existingIsReadOnly"), existing->isReadOnly());
    return result;
}
