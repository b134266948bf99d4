#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include "tools/Palette.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteLocationsModel.h"
#include "tools/RvVersionNumber.h"

namespace rv::tools {

// A named palette of paint wells as QML and the tool library see it: its
// identity, the optional picture and physical size, the wells, the file it
// came from, and the palette file and preview SVG.
class RvPaletteWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int locationCount READ locationCount NOTIFY locationsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString svgFile READ svgFile WRITE setSvgFile NOTIFY svgChanged)
    Q_PROPERTY(RvPaletteLocationsModel *locationsModel READ locationsModel CONSTANT)
    Q_PROPERTY(float width READ width NOTIFY boundingBoxChanged)
    Q_PROPERTY(float height READ height NOTIFY boundingBoxChanged)
    Q_PROPERTY(float realWidthMM READ realWidthMM WRITE setRealWidthMM NOTIFY dimensionsChanged)
    Q_PROPERTY(float realHeightMM READ realHeightMM WRITE setRealHeightMM NOTIFY dimensionsChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly NOTIFY isReadOnlyChanged)
    Q_PROPERTY(bool isProjectLocal READ isProjectLocal NOTIFY isProjectLocalChanged)

public:
    explicit RvPaletteWrapper(QObject *parent = nullptr);
    ~RvPaletteWrapper() override;

    int locationCount() const { return int(m_palette.locations.size()); }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString svgFile() const { return m_svgFile; }
    void setSvgFile(const QString &svgFile);
    RvPaletteLocationsModel *locationsModel() const { return m_locationsModel; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    float realWidthMM() const { return m_realWidthMM; }
    void setRealWidthMM(float value);
    float realHeightMM() const { return m_realHeightMM; }
    void setRealHeightMM(float value);
    // Built-in palettes live in the resources and are never written.
    bool isReadOnly() const { return m_sourcePath.startsWith(QStringLiteral(":/")); }
    // No file backs the palette (made in memory or read from a project).
    bool isProjectLocal() const { return m_sourcePath.isEmpty(); }

    const Palette &palette() const { return m_palette; }
    QString sourcePath() const { return m_sourcePath; }
    RvVersionNumber paletteWrapperVersion() const { return m_paletteWrapperVersion; }

    Q_INVOKABLE bool isValidLocationNumber(int locationNumber) const;
    Q_INVOKABLE int locationNumberToIndex(int locationNumber) const;
    Q_INVOKABLE int indexToLocationNumber(int index) const;
    Q_INVOKABLE QUuid uuid() const { return m_uuid; }
    // Keeps the old name when the file can't be written.
    [[nodiscard]] Q_INVOKABLE bool renameAndSave(const QString &newName);
    Q_INVOKABLE void addLocation(float x, float y);
    Q_INVOKABLE void removeLocation(int index);
    Q_INVOKABLE void clearLocations();
    Q_INVOKABLE float getLocationX(int index) const;
    Q_INVOKABLE float getLocationY(int index) const;
    Q_INVOKABLE void setLocationX(int index, float x);
    Q_INVOKABLE void setLocationY(int index, float y);
    Q_INVOKABLE void setLocationPosition(int index, float x, float y);
    // The well's own colour, still owned by the well; null when out of range.
    Q_INVOKABLE RvColor *getLocationColor(int index) const;
    Q_INVOKABLE void setLocationColor(int index, RvColor *color);
    Q_INVOKABLE void setXOffset(float offset);
    Q_INVOKABLE void setYOffset(float yoffset);
    Q_INVOKABLE float getXOffset() const { return m_xOffset; }
    Q_INVOKABLE float getYOffset() const { return m_yOffset; }
    Q_INVOKABLE void initializeGrid(int rows, int cols, float spacing);
    // Replaces the file whole or not at all; errorString (when given) names
    // the file and the cause of a failure.
    [[nodiscard]] Q_INVOKABLE bool saveToDisk(
        const QString &filepath, bool recordAsSource, QString *errorString = nullptr);
    [[nodiscard]] Q_INVOKABLE bool saveToDisk(const QString &filepath);
    Q_INVOKABLE bool loadFromDisk(const QString &filepath);
    Q_INVOKABLE QString toJsonString() const;
    Q_INVOKABLE bool fromJsonString(const QString &jsonString);
    Q_INVOKABLE void copyFrom(RvPaletteWrapper *other);
    Q_INVOKABLE void generateNewUUID();
    Q_INVOKABLE QString generateSvgString() const;
    [[nodiscard]] Q_INVOKABLE bool generateAndSaveSvg(const QString &filepath);

    void setUuid(const QUuid &uuid) { m_uuid = uuid; }

signals:
    void locationsChanged();
    void locationUpdated(int index);
    void nameChanged();
    void svgChanged();
    void boundingBoxChanged();
    void dimensionsChanged();
    void isReadOnlyChanged();
    void isProjectLocalChanged();

private:
    bool inRange(int index) const { return index >= 0 && index < locationCount(); }
    void updateBoundingBox();
    void wellsReplaced();
    void wellMoved(int index);
    // Applies the outer members of a palette file; false when the palette
    // block is there but malformed.
    bool applyFileObject(const QJsonObject &object);
    void setSourcePath(const QString &path);

    Palette m_palette;
    QString m_name = QStringLiteral("Untitled Palette");
    QString m_svgFile;
    QUuid m_uuid = QUuid::createUuid();
    QString m_sourcePath;
    RvPaletteLocationsModel *m_locationsModel = nullptr;
    float m_xOffset = -65;
    float m_yOffset = 0;
    float m_width = 0;
    float m_height = 0;
    float m_realWidthMM = 0;
    float m_realHeightMM = 0;
    RvVersionNumber m_paletteWrapperVersion;
};

}  // namespace rv::tools
