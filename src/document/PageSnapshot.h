#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gcode/OperationRecord.h"
#include "renderer/BezierGrouping.h"

namespace rvsvgcore {
struct NSVGimage;
struct NSVGshape;
}  // namespace rvsvgcore

namespace rv::document {

// One page of the document store: what the controller needs to show the page
// again, generate for it, name its output and save it, without parsing its
// source again. Only the active page holds its image and geometry; a parked
// page keeps them in its cache file.
struct PageSnapshot
{
    enum State : std::int32_t { Empty = 0, Parked = 1, Active = 2 };

    // Takes the next process-wide page identity.
    PageSnapshot();
    // Removes the page's cache file when there is one.
    ~PageSnapshot();
    PageSnapshot(const PageSnapshot &) = delete;
    PageSnapshot &operator=(const PageSnapshot &) = delete;

    // The identity the last page made got; 0 before any.
    static std::int32_t lastContextId();

    // Frees the image, its shapes and the geometry; the grouping object stays.
    void releaseLoadedContent();

    QString docId;
    std::int32_t documentKind = 0;
    QString inputFile;
    QString loadedFileString;
    QString outputFile;
    std::shared_ptr<rvsvgcore::NSVGimage> image;
    std::unique_ptr<rv::renderer::BezierGrouping> grouping;
    float loadedFileWidth = 0.0f;
    float loadedFileHeight = 0.0f;
    // Millimetres, y up from the document's bottom edge: min x, min y, max x, max y.
    std::array<float, 4> artworkBounds {};
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // Quarter turns, as the placement setting holds them.
    std::int32_t rotation = 0;
    // Never stored in a file: a page read back keeps its own.
    std::int32_t contextId = 0;
    bool illustratorRescaleRequested = false;
    std::int32_t illustratorScaling = 0;
    std::int32_t group = 0;
    bool hasLayers = false;
    std::int32_t documentText = 0;
    QStringList colorOrder;
    QStringList layerOrder;
    QStringList groupOrder;
    QHash<std::int32_t, QString> groupNames;
    // Point into image; emptied whenever image goes.
    std::vector<rvsvgcore::NSVGshape *> shapes;
    QString originalPath;
    std::int32_t mergeRowNumber = -1;
    std::int32_t flowStartWord = -1;
    double drawDistanceMM = 0.0;
    double penUpDistanceMM = 0.0;
    double estimatedSeconds = 0.0;
    std::int32_t warningCount = 0;
    std::int32_t toolCount = 0;
    std::vector<rv::gcode::OperationRecord> operations;
    QStringList warnings;
    // What the page's text render drew with a font's missing glyph, one text
    // per font. Kept in memory only: a page read from a file has none.
    QStringList missingGlyphs;
    // The page's text render's words for text it left out; in memory only too.
    QStringList skippedText;
    QByteArray textBodyString;
    double textDocumentFontSize = 0.0;
    QByteArray contentDigest;
    QByteArray csvHash;
    bool resolved = false;
    bool unmergedPreview = false;
    std::int32_t randSeed = 0;
    std::int32_t seedValidationToken = 0;
    std::int32_t state = Empty;
    QString cacheFilePath;
    bool changed = false;
    bool placeholder = false;
};

}  // namespace rv::document
