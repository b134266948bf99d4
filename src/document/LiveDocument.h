#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

namespace rvsvgcore {
struct NSVGimage;
}  // namespace rvsvgcore

namespace rv::document {

// The live document: the one page whose geometry is loaded into the preview
// and the generator, and what the interface shows about it. The page records
// share the image; this holds the one shown now. The document controller owns
// it; the concerns that read, show or park the live page share it by
// reference. GUI thread only.
class LiveDocument
{
public:
    const std::shared_ptr<rvsvgcore::NSVGimage> &image() const { return m_image; }
    void setImage(std::shared_ptr<rvsvgcore::NSVGimage> image) { m_image = std::move(image); }
    // The page records that share the geometry keep it.
    void releaseImage() { m_image.reset(); }
    // Hands the geometry to the page captured from the live document.
    std::shared_ptr<rvsvgcore::NSVGimage> takeImage() { return std::move(m_image); }

    // Whether the live document has shapes to plot, as its last read or render decided.
    bool hasContent() const { return m_hasContent; }
    void setHasContent(bool hasContent) { m_hasContent = hasContent; }
    // Decides it from the image's shapes; true when that changed it.
    bool decideContentFromImage();

    // The merge rows one page stands for.
    std::int32_t stepSize() const { return m_stepSize; }
    // True when it changed.
    bool setStepSize(std::int32_t step);

    // The document is read with a 72 DPI drawing scale corrected.
    bool illustratorRescaleRequested() const { return m_illustratorRescaleRequested; }
    void setIllustratorRescaleRequested(bool requested) { m_illustratorRescaleRequested = requested; }
    // How the last read classified the root size (rvsvgcore's root size classes).
    std::int32_t illustratorRescaleState() const { return m_illustratorRescaleState; }
    void setIllustratorRescaleState(std::int32_t state) { m_illustratorRescaleState = state; }

    // The page's size in millimetres as its load measured it; zero without one.
    float loadedWidth() const { return m_loadedWidth; }
    float loadedHeight() const { return m_loadedHeight; }
    void setLoadedSize(float width, float height)
    {
        m_loadedWidth = width;
        m_loadedHeight = height;
    }

    // The file the live page shows, as the interface names it; empty before any.
    const QString &loadedFileString() const { return m_loadedFileString; }
    void setLoadedFileString(const QString &path) { m_loadedFileString = path; }

    // The artwork was centred on the material by the last open or placement.
    bool artWasJustCentered() const { return m_artWasJustCentered; }
    void setArtWasJustCentered(bool centered) { m_artWasJustCentered = centered; }

    // Flow settings are being applied: the text is drawn once they all are.
    bool flowSettingsApplying() const { return m_flowSettingsApplying; }
    void setFlowSettingsApplying(bool applying) { m_flowSettingsApplying = applying; }

private:
    std::shared_ptr<rvsvgcore::NSVGimage> m_image;
    bool m_hasContent = false;
    std::int32_t m_stepSize = 1;
    bool m_illustratorRescaleRequested = false;
    std::int32_t m_illustratorRescaleState = 0;
    bool m_flowSettingsApplying = false;
    QString m_loadedFileString;
    float m_loadedWidth = 0.0f;
    float m_loadedHeight = 0.0f;
    bool m_artWasJustCentered = false;
};

}  // namespace rv::document
