/*
 * Keeps a palette's wells, outer data and bounding box in step, and turns them into palette JSON
 * and a preview SVG. Changes to the list of wells end in wellsReplaced and moves in wellMoved;
 * both refresh the box, then emit the signal that resets the child locations model. loadFromDisk
 * and fromJsonString share applyFileObject, which also ends in wellsReplaced when it has read a
 * palette block. The source path, set after a successful load or a recorded save, decides whether
 * the palette counts as read-only or project-local.
 */
#include "tools/RvPaletteWrapper.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

#include "base/FileReplacing.h"
#include "tools/LogCategories.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteLocationsModel.h"

namespace rv::tools {

namespace {

const QString kName = QStringLiteral("name");
const QString kUuid = QStringLiteral("uuid");
const QString kSvgFile = QStringLiteral("svgFile");
const QString kPalette = QStringLiteral("palette");
const QString kWrapperVersion = QStringLiteral("paletteWrapperVersion");
const QString kRealWidth = QStringLiteral("realWidthMM");
const QString kRealHeight = QStringLiteral("realHeightMM");

// Preview geometry: a margin of 20 plus the well radius on every side.
constexpr float kWellRadius = 10;
constexpr float kPreviewInset = 30;

// The float widened to double, in the shortest text that reads back exactly.
QString number(float value)
{
    // Shortest for the double, not for the float: 0.1f comes out as 0.10000000149011612. The
    // decimal separator is a point in every locale, as SVG needs.
    return QString::number(double(value), 'g', QLocale::FloatingPointShortest);
}

// A missing key or a value that isn't a number reads as 0, the same value that toJsonString leaves
// out of the file.
float readFloat(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? static_cast<float>(value.toDouble()) : 0.0f;
}

struct Extent
{
    float minX, maxX, minY, maxY;
};

// The list must not be empty, since front() is read unchecked; both callers test for that first.
// Starting from the first well instead of 0 keeps the origin out of the result: x values 50 and 70
// give 50 to 70, not 0 to 70.
Extent extentOf(const std::vector<PaletteLocation> &wells)
{
    Extent extent {wells.front().x, wells.front().x, wells.front().y, wells.front().y};
    for (const PaletteLocation &well : wells) {
        extent.minX = std::min(extent.minX, well.x);
        extent.maxX = std::max(extent.maxX, well.x);
        extent.minY = std::min(extent.minY, well.y);
        extent.maxY = std::max(extent.maxY, well.y);
    }
    return extent;
}

}  // namespace

RvPaletteWrapper::RvPaletteWrapper(QObject *parent)
    : QObject(parent)
    , m_locationsModel(new RvPaletteLocationsModel(this))
{
    // Both signals lead to a full model reset. reload takes no argument, so the index that
    // locationUpdated carries is dropped, and a change to one well refreshes every row.
    connect(this, &RvPaletteWrapper::locationsChanged, m_locationsModel, &RvPaletteLocationsModel::reload);
    connect(this, &RvPaletteWrapper::locationUpdated, m_locationsModel, &RvPaletteLocationsModel::reload);
}

RvPaletteWrapper::~RvPaletteWrapper() = default;

void RvPaletteWrapper::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void RvPaletteWrapper::setSvgFile(const QString &svgFile)
{
    if (svgFile == m_svgFile)
        return;
    m_svgFile = svgFile;
    emit svgChanged();
}

void RvPaletteWrapper::setRealWidthMM(float value)
{
    if (value == m_realWidthMM)  // NaN never compares equal: always a change
        return;
    m_realWidthMM = value;
    emit dimensionsChanged();
}

void RvPaletteWrapper::setRealHeightMM(float value)
{
    if (value == m_realHeightMM)
        return;
    m_realHeightMM = value;
    emit dimensionsChanged();
}

bool RvPaletteWrapper::isValidLocationNumber(int locationNumber) const
{
    return locationNumber >= 1 && locationNumber <= locationCount();
}

// Location numbers count from 1, like the labels in the preview, and indexes from 0. With 8 wells,
// number 8 gives index 7, while 0 and 9 give -1.
int RvPaletteWrapper::locationNumberToIndex(int locationNumber) const
{
    return isValidLocationNumber(locationNumber) ? locationNumber - 1 : -1;
}

int RvPaletteWrapper::indexToLocationNumber(int index) const
{
    return inRange(index) ? index + 1 : -1;
}

bool RvPaletteWrapper::renameAndSave(const QString &newName)
{
    if (isReadOnly())
        return false;
    const QString trimmed = newName.trimmed();
    // A palette without a source file can't be renamed here, as there is nowhere to save it.
    if (trimmed.isEmpty() || m_sourcePath.isEmpty())
        return false;
    const QString previous = m_name;
    // The name has to change before the save, because toJsonString writes m_name. A failed save
    // sets it back, so listeners then see nameChanged twice.
    setName(trimmed);
    const bool saved = saveToDisk(m_sourcePath, true);
    if (!saved)
        setName(previous);
    return saved;
}

// Measures between well centres, without the well radius: wells at (0,0) and (20,10) give 20 by
// 10, and a single well or none gives 0 by 0. The signal is sent only when the size differs, so
// moving an inner well, or all wells by the same amount, may send none.
void RvPaletteWrapper::updateBoundingBox()
{
    float width = 0;
    float height = 0;
    if (!m_palette.locations.empty()) {
        const Extent extent = extentOf(m_palette.locations);
        width = extent.maxX - extent.minX;
        height = extent.maxY - extent.minY;
    }
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    emit boundingBoxChanged();
}

void RvPaletteWrapper::wellsReplaced()
{
    // The box comes first, so that a listener to locationsChanged already reads the new width and
    // height.
    updateBoundingBox();
    emit locationsChanged();
}

void RvPaletteWrapper::wellMoved(int index)
{
    updateBoundingBox();
    emit locationUpdated(index);
}

void RvPaletteWrapper::addLocation(float x, float y)
{
    m_palette.locations.emplace_back(x, y);
    wellsReplaced();
}

void RvPaletteWrapper::removeLocation(int index)
{
    if (!inRange(index))
        return;
    // Later wells move down by one, so their indexes and location numbers change too.
    m_palette.locations.erase(m_palette.locations.begin() + index);
    wellsReplaced();
}

void RvPaletteWrapper::clearLocations()
{
    m_palette.locations.clear();
    wellsReplaced();
}

float RvPaletteWrapper::getLocationX(int index) const
{
    return inRange(index) ? m_palette.locations[index].x : 0.0f;
}

float RvPaletteWrapper::getLocationY(int index) const
{
    return inRange(index) ? m_palette.locations[index].y : 0.0f;
}

void RvPaletteWrapper::setLocationX(int index, float x)
{
    if (!inRange(index))
        return;
    m_palette.locations[index].x = x;
    wellMoved(index);
}

void RvPaletteWrapper::setLocationY(int index, float y)
{
    if (!inRange(index))
        return;
    m_palette.locations[index].y = y;
    wellMoved(index);
}

void RvPaletteWrapper::setLocationPosition(int index, float x, float y)
{
    if (!inRange(index))
        return;
    m_palette.locations[index].x = x;
    m_palette.locations[index].y = y;
    wellMoved(index);
}

RvColor *RvPaletteWrapper::getLocationColor(int index) const
{
    return inRange(index) ? m_palette.locations[index].color.get() : nullptr;
}

void RvPaletteWrapper::setLocationColor(int index, RvColor *color)
{
    if (!inRange(index) || !color)
        return;
    // The well gets a new colour object, so a pointer taken earlier from getLocationColor may no
    // longer be the well's colour. Positions stay the same, which is why the bounding box isn't
    // refreshed.
    m_palette.locations[index].color = PaletteLocation::copyColor(*color);
    emit locationUpdated(index);
}

// No signal reports the offsets, so a caller has to read getXOffset again after a change.
void RvPaletteWrapper::setXOffset(float offset)
{
    m_xOffset = offset;
}

void RvPaletteWrapper::setYOffset(float yoffset)
{
    m_yOffset = yoffset;
}

// Replaces all wells with a grid laid out row by row, so the well at row r and column c has index
// r * cols + c. With 2 rows, 3 columns and spacing 10, index 4 is row 1, column 1, at (10,10). A
// row or column count of 0 or less leaves the palette empty.
void RvPaletteWrapper::initializeGrid(int rows, int cols, float spacing)
{
    clearLocations();
    if (rows > 0 && cols > 0) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                m_palette.locations.emplace_back(c * spacing, r * spacing);
                wellsReplaced();
            }
        }
    }
    wellsReplaced();
}

QString RvPaletteWrapper::toJsonString() const
{
    QJsonObject file {{kName, m_name}, {kUuid, m_uuid.toString(QUuid::WithBraces)}, {kSvgFile, m_svgFile},
        {kPalette, m_palette.toJson()}, {kWrapperVersion, m_paletteWrapperVersion.toJson()}};
    // Zero means that no real size is known, and the key is then left out; readFloat turns the
    // missing key back into 0.
    if (m_realWidthMM != 0)
        file.insert(kRealWidth, double(m_realWidthMM));
    if (m_realHeightMM != 0)
        file.insert(kRealHeight, double(m_realHeightMM));
    return QString::fromUtf8(QJsonDocument(file).toJson(QJsonDocument::Indented));
}

bool RvPaletteWrapper::saveToDisk(const QString &filepath, bool recordAsSource, QString *errorString)
{
    if (!rv::base::writeFileReplacing(
            filepath, [this] { return toJsonString().toUtf8(); }, errorString))
        return false;
    // Recording the path makes later renames write to this file, and a project-local palette stops
    // being one. Without it the save is an export, and the palette keeps its former source.
    if (recordAsSource)
        setSourcePath(filepath);
    return true;
}

bool RvPaletteWrapper::saveToDisk(const QString &filepath)
{
    return saveToDisk(filepath, true);
}

// Name, UUID and picture keep their present values when their keys are missing, but the real sizes
// don't: without a key they go back to 0.
bool RvPaletteWrapper::applyFileObject(const QJsonObject &object)
{
    if (object.contains(kName))
        setName(object.value(kName).toString());
    if (object.contains(kUuid))
        m_uuid = QUuid::fromString(object.value(kUuid).toString());
    if (object.contains(kSvgFile))
        setSvgFile(object.value(kSvgFile).toString());
    setRealWidthMM(readFloat(object, kRealWidth));
    setRealHeightMM(readFloat(object, kRealHeight));
    if (object.value(kPalette).isObject()) {
        if (!m_palette.fromJson(object.value(kPalette).toObject()))
            return false;
        wellsReplaced();
    }
    if (object.value(kWrapperVersion).isObject())
        m_paletteWrapperVersion.fromJson(object.value(kWrapperVersion).toObject());
    return true;
}

bool RvPaletteWrapper::loadFromDisk(const QString &filepath)
{
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Checked before anything is applied, so a JSON file of some other kind leaves the palette as
    // it was.
    if (!object.value(kPalette).isObject()) {
        qCWarning(logTools) << "Not a palette file (no palette block):" << filepath;
        return false;
    }
    if (!applyFileObject(object))
        return false;
    // Set last, so that a failed load doesn't tie the palette to that file.
    setSourcePath(filepath);
    return true;
}

// Unlike loadFromDisk, this accepts an object without a palette block and then keeps the present
// wells. The source path isn't touched.
bool RvPaletteWrapper::fromJsonString(const QString &jsonString)
{
    const QJsonDocument document = QJsonDocument::fromJson(jsonString.toUtf8());
    if (!document.isObject())
        return false;
    return applyFileObject(document.object());
}

void RvPaletteWrapper::setSourcePath(const QString &path)
{
    if (path == m_sourcePath)
        return;
    // Both flags are worked out from m_sourcePath, so they must be read before it changes. Going
    // from an empty path to one under ":/" flips both and sends both signals; going from one
    // ordinary file to another sends neither.
    const bool wasReadOnly = isReadOnly();
    const bool wasProjectLocal = isProjectLocal();
    m_sourcePath = path;
    if (isReadOnly() != wasReadOnly)
        emit isReadOnlyChanged();
    if (isProjectLocal() != wasProjectLocal)
        emit isProjectLocalChanged();
}

// Copies content, not identity: the UUID, the source path and the wrapper version stay this
// palette's own.
void RvPaletteWrapper::copyFrom(RvPaletteWrapper *other)
{
    if (!other)
        return;
    setName(other->m_name);
    setSvgFile(other->m_svgFile);
    m_xOffset = other->m_xOffset;
    m_yOffset = other->m_yOffset;
    setRealWidthMM(other->m_realWidthMM);
    setRealHeightMM(other->m_realHeightMM);
    if (other != this)
        m_palette.locations = other->m_palette.locations;
    wellsReplaced();
}

void RvPaletteWrapper::generateNewUUID()
{
    m_uuid = QUuid::createUuid();
}

// Draws the wells shifted so that the leftmost and topmost centres lie kPreviewInset from the
// edge. Y is flipped, because SVG counts downwards: the well with the largest y is drawn at the
// top. Wells at (0,0) and (20,10) give an 80 by 70 picture with centres at (30,40) and (50,30).
// Without wells the result is empty, which generateAndSaveSvg treats as a failure.
QString RvPaletteWrapper::generateSvgString() const
{
    const auto &wells = m_palette.locations;
    if (wells.empty())
        return {};
    const Extent extent = extentOf(wells);
    const float width = (extent.maxX - extent.minX) + 2 * kPreviewInset;
    const float height = (extent.maxY - extent.minY) + 2 * kPreviewInset;

    QString svg;
    const auto line = [&svg](const QString &text) { svg += text + QLatin1Char('\n'); };
    line(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)"));
    line(QStringLiteral("<svg"));
    line(QStringLiteral(R"(   xmlns:dc="http://purl.org/dc/elements/1.1/")"));
    line(QStringLiteral(R"(   xmlns:cc="http://creativecommons.org/ns#")"));
    line(QStringLiteral(R"(   xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#")"));
    line(QStringLiteral(R"(   xmlns:svg="http://www.w3.org/2000/svg")"));
    line(QStringLiteral(R"(   xmlns="http://www.w3.org/2000/svg")"));
    line(QStringLiteral(R"(   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd")"));
    line(QStringLiteral(R"(   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")"));
    line(QStringLiteral(R"(   width="%1mm")").arg(number(width)));
    line(QStringLiteral(R"(   height="%1mm")").arg(number(height)));
    line(QStringLiteral(R"(   viewBox="0 0 %1 %2")").arg(number(width), number(height)));
    line(QStringLiteral(R"(   version="1.1")"));
    line(QStringLiteral(R"(   id="svg_palette_preview">)"));
    line(QStringLiteral("  <sodipodi:namedview"));
    line(QStringLiteral(R"(     id="namedview1")"));
    line(QStringLiteral(R"(     pagecolor="#ffffff")"));
    line(QStringLiteral(R"(     bordercolor="#000000")"));
    line(QStringLiteral(R"(     borderopacity="1")"));
    line(QStringLiteral(R"(     inkscape:document-units="mm" />)"));
    line(QStringLiteral(R"(  <metadata id="metadata1">)"));
    line(QStringLiteral("    <rdf:RDF>"));
    line(QStringLiteral(R"(      <cc:Work rdf:about="">)"));
    line(QStringLiteral("        <dc:format>image/svg+xml</dc:format>"));
    line(QStringLiteral(R"(        <dc:type rdf:resource="http://purl.org/dc/dcmitype/StillImage" />)"));
    // The name is free text, so it is escaped; a bare "&" or "<" would make the XML invalid.
    line(QStringLiteral("        <dc:title>Palette Preview - %1</dc:title>").arg(m_name.toHtmlEscaped()));
    line(QStringLiteral("      </cc:Work>"));
    line(QStringLiteral("    </rdf:RDF>"));
    line(QStringLiteral("  </metadata>"));
    // Starting at 5 and being 10 smaller than the picture leaves a border of 5 on all four sides.
    line(
        QStringLiteral(R"(  <rect id="palette_background" x="5" y="5" width="%1" height="%2" fill="#2b2b2b" )"
                       R"(stroke="#000000" stroke-width="1" rx="4" ry="4" />)")
            .arg(number(width - 10), number(height - 10)));
    for (size_t i = 0; i < wells.size(); ++i) {
        const QString cx = number(wells[i].x - extent.minX + kPreviewInset);
        const QString cy = number((extent.maxY - wells[i].y) + kPreviewInset);
        line(QStringLiteral(
            R"(  <circle id="circle%1" cx="%2" cy="%3" r="%4" fill="#ffffff" stroke="#000000" )"
            R"(stroke-width="1" />)")
                 .arg(QString::number(i), cx, cy, number(kWellRadius)));
        // Element ids use the index from 0, while the visible label is the location number from 1.
        line(QStringLiteral(
            R"(  <text id="text%1" x="%2" y="%3" text-anchor="middle" dominant-baseline="central" )"
            R"(font-family="sans-serif" font-size="10" font-weight="bold" fill="#000000">%4</text>)")
                 .arg(QString::number(i), cx, cy, QString::number(i + 1)));
    }
    line(QStringLiteral("</svg>"));
    return svg;
}

bool RvPaletteWrapper::generateAndSaveSvg(const QString &filepath)
{
    const QByteArray bytes = generateSvgString().toUtf8();
    // Stopping here keeps an existing preview file from being replaced by an empty one.
    if (bytes.isEmpty()) {
        qCWarning(logTools) << "[generateAndSaveSvg] SVG string is empty, aborting save";
        return false;
    }
    QString error;
    if (rv::base::writeFileReplacing(
            filepath, [&bytes] { return bytes; }, &error))
        return true;
    qCWarning(logTools).noquote() << "[generateAndSaveSvg]" << error;
    return false;
}

}  // namespace rv::tools
