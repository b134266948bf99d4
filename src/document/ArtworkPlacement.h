#pragma once

#include <QObject>
#include <QPointF>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class DocumentContext;
class LiveDocument;

// Where the active page's artwork sits on the paper: its scale, offsets and
// quarter turn, kept in the settings, and the artwork bounds and placement
// centre they are worked out from. Millimetres, origin at the paper's lower
// left, y up. Values are stored unrounded and rounded only when announced.
// GUI thread only.
class ArtworkPlacement : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        float left = 0, bottom = 0, right = 0, top = 0;
    };

    // The settings of context hold the placement (nothing is placed before
    // they arrive); a text page of context is laid out on the paper itself
    // and keeps its scale; the live document gives the loaded page's size.
    ArtworkPlacement(const DocumentContext &context, const LiveDocument &live);

    const Box &artworkBounds() const { return m_artworkBounds; }
    void setArtworkBounds(const Box &bounds) { m_artworkBounds = bounds; }
    // The box the last fit measured; kept and put back around a passing fit.
    const Box &fitBox() const { return m_fitBox; }
    void setFitBox(const Box &box) { m_fitBox = box; }
    QPointF placementCentre() const { return m_placementCentre; }
    bool placementCentreFlag() const { return m_placementCentreFlag; }
    void setPlacementCentre(QPointF centre, bool flag);

    // The centre of the scaled, turned page, before the offsets.
    void calculateTargetCenter();
    void applyFitScale(bool force);
    void centerArtwork(bool force, bool toPage);
    // Fit and centre as the settings ask, after a load or a page switch.
    void recomputePlacement();
    void autoCenter(bool toPage);
    void autoRotateToFit();
    void autoScale();
    // Announces the current offsets.
    void emitOffsets();
    // The shift that brings the placed box inside box; one too large is centred on it.
    static QPointF fitOffsetIntoBox(const Box &placed, const Box &box);
    // The share of the placed artwork's bounds that lies on the paper, 0 to 1.
    double shareOnPaper() const;
    // What bringing the artwork onto the paper did.
    enum class Rescue { None, Centred, FittedAndCentred };
    // Artwork that lies wholly or mostly off the paper is centred on it, and
    // fitted as well when centring alone leaves most of it off.
    Rescue bringOntoPaper();

signals:
    // The scale in whole percent, the offsets in hundredths, as the interface shows them.
    void scaleUpdated(float percent);
    void xOffsetUpdated(float offset);
    void yOffsetUpdated(float offset);

private:
    rv::settings::JSettings *settings() const;
    bool textDocument() const;
    float loadedWidth() const;
    float loadedHeight() const;
    float availableWidth() const;
    float availableHeight() const;
    bool measuresDocumentBox() const;
    std::pair<QPointF, bool> activePlacement() const;
    // Where a document point lands with the current scale and rotation, before the offsets.
    QPointF placedPoint(QPointF documentPoint) const;

    const DocumentContext &m_context;
    const LiveDocument &m_live;
    Box m_artworkBounds;
    Box m_fitBox;
    QPointF m_placementCentre;
    bool m_placementCentreFlag = false;
};

}  // namespace rv::document
