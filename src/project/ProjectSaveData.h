#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "template/TemplateModel.h"

namespace rv::tools {
class RvPaletteWrapper;
class RvProfileManager;
class RvToolAssignmentManager;
class RvToolGrouping;
}  // namespace rv::tools

namespace rv::document {
struct PageSnapshot;
}  // namespace rv::document

namespace rv::text {
class ResolvedTextStore;
class TextTemplateStore;
}  // namespace rv::text

namespace rv::project {

// Diagnostics entries for the bundle: archive name and bytes.
using ProjectSupportSlice = QList<QPair<QString, QByteArray>>;

// Everything one save writes, read from the live objects through these
// pointers; filled by the project file manager and dropped after the save.
struct ProjectSaveData
{
    rv::tools::RvToolGrouping *toolset = nullptr;
    rv::tools::RvPaletteWrapper *palette = nullptr;
    rv::tools::RvToolAssignmentManager *toolAssignmentManager = nullptr;
    rv::tools::RvProfileManager *profileManager = nullptr;
    QString applicationVersion;
    int machineSelection = -1;
    int machineId = 0;
    int documentMode = 0;
    int activeFileIndex = 0;
    int baseSeed = 0;
    QString flowDigestPath;
    const text::TextTemplateStore *textTemplates = nullptr;
    const text::ResolvedTextStore *resolvedTexts = nullptr;
    ProjectSupportSlice supportSlice;
    // Null in FlowMerge mode; entries may be null.
    const std::vector<std::unique_ptr<rv::document::PageSnapshot>> *pages = nullptr;
    const std::map<QString, tmpl::TemplateModel> *editorTemplates = nullptr;
    // Pages rebuilt from their editor template, with no user file of their own.
    QSet<QString> docIdsWithoutOriginal;

    // The single-document form: one document without pages.
    QString singleSourcePath;
    QString singleDocId;
    float singleScale = 1.0f;
    float singleXOffset = 0.0f;
    float singleYOffset = 0.0f;
    int singleRotation = 0;
    int singleRandSeed = 0;
    int singleSeedValidationToken = 0;
    QString singleTextBody;
    double singleTextDocumentFontSize = 0.0;
    bool singleRescaleRequested = false;
    int singleRescaleState = 0;

    // Extracted source path → the path the opened bundle recorded for it.
    QMap<QString, QString> originalPaths;
    QString csvPath;
    int rowStart = 0;
    int rowEnd = 0;
    bool previewMerge = false;
    QJsonArray documentSeeds;
    int activeDocument = 1;
    int activeDocumentPage = 1;
};

}  // namespace rv::project
