#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "renderer/CurveVertex.h"

namespace rv::renderer {

// The geometry of the page on screen: its cubic segments, the tables that
// turn colour, layer and group keys into indices, one visibility bit per
// index and the switches the preview draws by. The document controller fills
// it; pages keep parked copies and exchange contents with the live one.
//
// Every write happens on the GUI thread. The preview's renderer reads the
// public members only while the GUI thread is blocked in the scene graph's
// synchronisation step, where it copies what it draws.
class BezierGrouping : public QObject
{
    Q_OBJECT
    Q_PROPERTY(unsigned renderGroup READ renderGroup WRITE setRenderGroup NOTIFY renderGroupChanged)
    Q_PROPERTY(bool renderStrokeWidth READ renderStrokeWidth WRITE setRenderStrokeWidth NOTIFY
            renderStrokeWidthChanged)
    Q_PROPERTY(bool useToolColors READ useToolColors WRITE setUseToolColors NOTIFY useToolColorsChanged)

public:
    // Kinds of keys, as renderGroup and the grouping strategy number them.
    static constexpr int kColors = 0;
    static constexpr int kLayers = 1;
    static constexpr int kGroups = 2;

    explicit BezierGrouping(QObject *parent = nullptr);

    // Key texts: colours as six upper-case hex digits, layers and groups as
    // signed decimal. Text that does not convert reads as 0.
    static QString colorKeyText(std::uint32_t color);
    static std::uint32_t colorKeyFromText(const QString &text);
    static std::int32_t idFromText(const QString &text);
    // "Other (N more)" names the last index of its kind, whatever N says.
    static QString overflowKeyText(int hiddenCount);
    static bool isOverflowText(const QString &text);

    unsigned renderGroup() const { return m_renderGroup; }
    void setRenderGroup(unsigned group);
    bool renderStrokeWidth() const { return m_renderStrokeWidth; }
    void setRenderStrokeWidth(bool enabled);
    bool useToolColors() const { return m_useToolColors; }
    void setUseToolColors(bool enabled);

    Q_INVOKABLE void updateEnableColor(const QString &color);
    Q_INVOKABLE void updateEnableLayer(const QString &layer);
    Q_INVOKABLE void updateEnableGroup(const QString &group);
    // Sets (1) or clears (0) one key of the kind renderGroup names.
    Q_INVOKABLE void setRenderEnablement(const QString &group, int val);
    // 1 shows, 0 hides every index of all three kinds.
    Q_INVOKABLE void setAllEnable(int val);
    Q_INVOKABLE void toggleGroupingVisibility(const QString &groupingName);
    // True whenever there is no bit to read.
    Q_INVOKABLE bool getGroupingVisibility(const QString &groupingName) const;

    // The same as the invokable, for an explicit kind.
    void setRenderEnablement(int kind, const QString &key, int val);
    // Exchanges all content with another grouping (buffers move, nothing is
    // copied); the render switches stay. Both are marked changed.
    void swapContents(BezierGrouping &other);
    // Empties the content; the switches and enablementDirty stay.
    void clearContents();

    // Sizes each visibility vector to count / 32 + 1 words, all visible.
    void resetEnabledBits();

    // Index of a key of a kind, or -1. The overflow text is not looked up here.
    int indexOfKey(int kind, const QString &key) const;
    // Words of a kind's visibility vector; null for an unknown kind.
    std::vector<std::uint32_t> *enabledBits(int kind);
    const std::vector<std::uint32_t> *enabledBits(int kind) const;
    int countOf(int kind) const;

    QHash<std::uint32_t, std::int32_t> colorIndexByKey;
    QHash<std::int32_t, std::int32_t> layerIndexById;
    QHash<std::int32_t, QByteArray> layerNameById;
    // The reverse of the name table and the decimal texts of the layer ids,
    // for the controller's layer lookups by name and by key text.
    QHash<QByteArray, std::int32_t> layerIdByName;
    QHash<QString, std::int32_t> layerIdByText;
    QHash<std::int32_t, std::int32_t> groupIndexById;
    std::vector<std::uint32_t> colorEnabled;
    std::vector<std::uint32_t> layerEnabled;
    std::vector<std::uint32_t> groupEnabled;
    std::vector<CurveVertex> curves;
    // Set by the writers, cleared by the renderer after an upload.
    bool enablementDirty = false;
    bool curvesDirty = false;
    // The curves match the colour mode; false from a change of useToolColors
    // until the next fill, swap, clear or snapshot read.
    bool geometryCurrent = false;
    float documentWidth = 0.0f;
    float documentHeight = 0.0f;
    std::int32_t layerCount = 0;
    std::int32_t colorCount = 0;
    std::int32_t groupCount = 0;
    double textOverflowScale = 1.0;

signals:
    void renderGroupChanged();
    void renderStrokeWidthChanged();
    void useToolColorsChanged();

private:
    // Flips the bit of index when its word exists; false otherwise.
    bool flipBit(int kind, int index);
    void toggleKey(int kind, const QString &key);
    void markContentChanged();

    unsigned m_renderGroup = 0;
    bool m_renderStrokeWidth = false;
    bool m_useToolColors = false;
};

}  // namespace rv::renderer
