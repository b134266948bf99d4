#pragma once

#include <QColor>
#include <QOpenGLFunctions_4_1_Core>
#include <QQuickFramebufferObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/BezierRendererLayout.h"
#include "renderer/BezierShaders.h"
#include "renderer/CurveVertex.h"

class QOpenGLBuffer;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;

namespace rv::renderer {

// The drawing settings of the page preview, as the item holds them and the
// renderer keeps its own copy.
struct BezierRenderSettings
{
    unsigned renderGroup = 0;
    float paperWidth = 0.0f;
    float paperHeight = 0.0f;
    unsigned rotation = 0;
    float leftMargin = 0.0f;
    float rightMargin = 0.0f;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;
    bool scaleToPaper = false;
    bool centerSvg = false;
    float loadedFileWidth = 0.0f;
    float loadedFileHeight = 0.0f;
    float svgScale = 0.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    bool useDocumentBounds = true;
    bool skipMarginColoring = false;
    float thinLineScale = 1.0f;
    float renderScale = 1.0f;
    QColor backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    bool showGrid = true;
    float gridIntervalMM = 0.0f;
    bool gridCenterVertical = false;
    float gridDimAlpha = 1.0f;
};

// The page preview's renderer, on the scene graph's render thread. Everything
// it draws is handed over in synchronize(), while the GUI thread waits: the
// item's settings (a changed value marks what it affects) and the grouping's
// changed curves and visibility words, which it copies and marks taken.
// render() reads only those copies, so neither thread ever sees the other
// write.
class BezierRendererFBO : public QQuickFramebufferObject::Renderer, protected QOpenGLFunctions_4_1_Core
{
public:
    explicit BezierRendererFBO(const BezierShaders::Sources &sources = {});
    ~BezierRendererFBO() override;

    void synchronize(QQuickFramebufferObject *item) override;
    void render() override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;

private:
    void takeSettings(const BezierRenderSettings &next);
    void initializeBuffers();
    void buildShaders();
    void declareCurveAttributes();
    void uploadCurves();
    void updateWindowSize();
    void updateTransformation();
    void setEnablementUniform();
    void setRenderGroupUniforms();
    void buildGridLines();
    void drawGrid();
    void enableBlending();
    bool curveProgramLinked() const;

    // Uniform locations, looked up once when a program links; -1 where the
    // program has no such uniform, which makes a write a no-op.
    struct CurveUniforms
    {
        int transform = -1;
        int renderEnabled = -1;
        int renderGroup = -1;
        int svgScale = -1;
        int pixelDim = -1;
        int renderStrokeWidth = -1;
        int strokeScaleMode = -1;
        int thinLineScale = -1;
        int drawingCullBox = -1;
        int marginCullBox = -1;
    };
    struct GridUniforms
    {
        int windowSize = -1;
        int lineColor = -1;
    };

    BezierShaders::Sources m_sources;
    std::unique_ptr<QOpenGLShaderProgram> m_curveProgram;
    CurveUniforms m_curveUniforms;
    std::unique_ptr<QOpenGLBuffer> m_curveBuffer;
    std::unique_ptr<QOpenGLVertexArrayObject> m_curveArray;
    int m_curveCount = 0;

    bool m_transformDirty = false;
    bool m_sizeDirty = false;
    bool m_initialised = false;
    bool m_renderGroupDirty = false;
    bool m_gridDirty = true;
    BezierRenderSettings m_settings;

    std::unique_ptr<QOpenGLShaderProgram> m_gridProgram;
    GridUniforms m_gridUniforms;
    std::unique_ptr<QOpenGLBuffer> m_gridBuffer;
    std::unique_ptr<QOpenGLVertexArrayObject> m_gridArray;
    int m_gridVertexCount = 0;

    int m_framebufferWidth = -1;
    int m_framebufferHeight = -1;
    float m_textureScale = 1.0f;
    int m_maxTextureSize = BezierRendererLayout::kDefaultMaxTextureSize;
    bool m_limitsRead = false;
    bool m_functionsResolved = false;
    QSize m_itemPixelSize;

    // What the last synchronize() took from the bound grouping.
    bool m_hasGrouping = false;
    const void *m_groupingSeen = nullptr;
    float m_documentWidth = 0.0f;
    float m_documentHeight = 0.0f;
    bool m_geometryCurrent = false;
    std::vector<CurveVertex> m_pendingCurves;
    bool m_curvesPending = false;
    std::array<std::vector<std::uint32_t>, 3> m_enabledWords;
    bool m_renderStrokeWidth = false;
    bool m_enablementPending = false;
};

}  // namespace rv::renderer
