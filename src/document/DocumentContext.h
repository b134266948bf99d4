#pragma once

#include <QString>

#include <cstdint>

#include "document/DocumentKinds.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::tools {
class RvToolAssignmentManager;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::document {

class LoadProgressHelper;

// What the concerns of the open document read besides its pages: the
// settings it is placed and rendered by, the live document's identity, file,
// source kind, text kind and render seed, and the token of the last reroll of
// every seed. The document controller owns it and announces changes; the
// concerns share it by reference. The settings arrive after the concerns
// are made, so they are held here rather than handed to each. GUI thread only.
class DocumentContext
{
public:
    // Null until start-up hands them over.
    rv::settings::JSettings *settings() const { return m_settings; }
    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }
    // The tools the document's keys are assigned to; arrives with the settings.
    rv::tools::RvToolLibrary *toolLibrary() const { return m_toolLibrary; }
    void setToolLibrary(rv::tools::RvToolLibrary *library) { m_toolLibrary = library; }
    rv::tools::RvToolAssignmentManager *assignmentManager() const;
    // The progress dialog of loads; null without one.
    LoadProgressHelper *loadProgress() const { return m_loadProgress; }
    void setLoadProgress(LoadProgressHelper *progress) { m_loadProgress = progress; }

    // The identity of the document loaded as the live one.
    const QString &docId() const { return m_docId; }
    void setDocId(const QString &docId) { m_docId = docId; }

    // The file the live document was read from; "Unassigned" before any.
    const QString &inputFile() const { return m_inputFile; }
    void setInputFile(const QString &path) { m_inputFile = path; }

    // One of DocumentKinds::DocumentSource: what the live drawing was read from.
    std::int32_t sourceKind() const { return m_sourceKind; }
    void setSourceKind(std::int32_t kind) { m_sourceKind = kind; }

    // The seed the live document's text was last rendered with.
    std::int32_t renderSeed() const { return m_renderSeed; }
    void setRenderSeed(std::int32_t seed) { m_renderSeed = seed; }

    // One of DocumentKinds::DocumentText, as stored in pages and announced.
    std::int32_t textKind() const { return m_textKind; }
    void setTextKind(std::int32_t kind) { m_textKind = kind; }
    bool hasText() const { return m_textKind != DocumentKinds::NoText; }

    // Pages carry the token they were seeded under; a reroll of every seed
    // draws a new one.
    std::int32_t rerollToken() const { return m_rerollToken; }
    void drawRerollToken();

private:
    rv::settings::JSettings *m_settings = nullptr;
    rv::tools::RvToolLibrary *m_toolLibrary = nullptr;
    LoadProgressHelper *m_loadProgress = nullptr;
    QString m_docId;
    QString m_inputFile = QStringLiteral("Unassigned");
    std::int32_t m_sourceKind = DocumentKinds::SvgFile;
    std::int32_t m_renderSeed = 0;
    std::int32_t m_textKind = DocumentKinds::NoText;
    std::int32_t m_rerollToken = 0;
};

}  // namespace rv::document
