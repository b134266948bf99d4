/*
 * Draws the preview page with OpenGL on the scene graph's render thread. synchronize() copies
 * settings and grouping data out of the item and marks what changed; createFramebufferObject()
 * looks for a size the driver accepts; render() turns the marks into buffer uploads and uniforms,
 * then draws background, grid and curves. The size and transform marks stay set while their step
 * cannot run yet, so such a change is applied later instead of lost. Buffers and shaders are made
 * in the first render() that has its GL functions, and that pass draws nothing.
 */
#include "renderer/BezierRendererFBO.h"

#include <QElapsedTimer>
#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QQuickWindow>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"
#include "renderer/BezierRendererLog.h"
#include "renderer/BezierShaders.h"

namespace rv::renderer {

namespace {

// Shown until the first page arrives; never visible without a grouping,
// because the transform and size uniforms are then never set.
const CurveVertex kPlaceholderCurves[2] = {
    {{-0.5f, 0.0f}, {0.0f, -0.5f}, {0.0f, 0.5f}, {0.5f, 0.0f}, 0xFFFF0000u, 0, 0, 0, 0.0f},
    {{-0.5f, 0.0f}, {0.0f, 0.5f}, {0.0f, -0.5f}, {0.5f, 0.0f}, 0xFF0000FFu, 0, 0, 0, 0.0f},
};

// The uniform holds 512 words: indices above 16383 are always drawn.
constexpr int kEnablementWords = 512;

// Stores value and tells whether it differed, so that callers can raise a dirty flag for real
// changes alone. A NaN never equals itself and therefore counts as a change on every call.
template <typename T> bool take(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

BezierRendererFBO::BezierRendererFBO(const BezierShaders::Sources &sources)
    : m_sources(sources)
{ }

BezierRendererFBO::~BezierRendererFBO()
{
    // The scene graph deletes renderers with their context current; the
    // Qt wrappers free their GL objects in their destructors.
    m_curveArray.reset();
    m_curveBuffer.reset();
    m_curveProgram.reset();
    m_gridArray.reset();
    m_gridBuffer.reset();
    m_gridProgram.reset();
}

// Copies instead of keeping references, because render() runs after the GUI thread has been
// released and may be changing the grouping again. The grouping's dirty flags are cleared here,
// once their data has been taken.
void BezierRendererFBO::synchronize(QQuickFramebufferObject *item)
{
    auto *preview = static_cast<BezierRenderer *>(item);
    const float renderScaleBefore = m_settings.renderScale;
    takeSettings(preview->renderSettings());

    // The texture does not follow the item's size by itself (it is renderScale
    // times larger), so a new pixel size or a new scale asks for a new
    // framebuffer here: the item makes it right after synchronize(), and a
    // request from render() would wait for an item update that may never come.
    if (QQuickWindow *window = item->window()) {
        // The item's size is cut to whole units before the ratio is applied: an item 300.7 x 200
        // at ratio 1.5 counts as 450 x 300 pixels.
        const QSize pixels = QSize(static_cast<int>(item->width()), static_cast<int>(item->height()))
            * window->effectiveDevicePixelRatio();
        // The stored size is invalid until the first synchronisation, when there is no earlier
        // framebuffer size to replace.
        if (m_itemPixelSize.isValid() && pixels != m_itemPixelSize)
            invalidateFramebufferObject();
        m_itemPixelSize = pixels;
    }
    if (m_settings.renderScale != renderScaleBefore)
        invalidateFramebufferObject();

    BezierGrouping *grouping = preview->bezierGrouping();
    m_hasGrouping = grouping != nullptr;
    if (!grouping)
        return;
    // A new renderer or a new grouping takes everything, dirty or not.
    const bool fresh = grouping != m_groupingSeen;
    m_groupingSeen = grouping;
    m_documentWidth = grouping->documentWidth;
    m_documentHeight = grouping->documentHeight;
    // The flag is stored in both directions, but only the change to true asks for a transform.
    // While it is false, updateTransformation() keeps the old placement, so curves made for the
    // earlier colour mode do not move before their replacement arrives.
    if (take(m_geometryCurrent, grouping->geometryCurrent) && m_geometryCurrent)
        m_transformDirty = true;
    if (grouping->curvesDirty || fresh) {
        m_pendingCurves = grouping->curves;
        m_curvesPending = true;
        grouping->curvesDirty = false;
    }
    if (grouping->enablementDirty || fresh) {
        // Kinds 0 to 2 are the three known ones, so enabledBits() returns no null here.
        for (int kind = 0; kind < 3; ++kind)
            m_enabledWords[kind] = *grouping->enabledBits(kind);
        // The stroke width switch travels with the visibility words: a change of it is picked up
        // when enablementDirty is set or the grouping is new.
        m_renderStrokeWidth = grouping->renderStrokeWidth();
        m_enablementPending = true;
        grouping->enablementDirty = false;
    }
}

// Sorts the settings by what depends on them: the paper size affects both grid and transform,
// placement affects the transform, and line scale and interval affect the grid.
void BezierRendererFBO::takeSettings(const BezierRenderSettings &next)
{
    BezierRenderSettings &s = m_settings;
    if (take(s.renderGroup, next.renderGroup))
        m_renderGroupDirty = true;
    // The single | matters here and below: it runs every take(). With ||, the first changed field
    // would end the expression and leave the later ones at their old values in this pass.
    const bool paper = take(s.paperWidth, next.paperWidth) | take(s.paperHeight, next.paperHeight);
    if (paper)
        m_gridDirty = true;
    const bool placed = take(s.rotation, next.rotation) | take(s.leftMargin, next.leftMargin)
        | take(s.rightMargin, next.rightMargin) | take(s.topMargin, next.topMargin)
        | take(s.bottomMargin, next.bottomMargin) | take(s.scaleToPaper, next.scaleToPaper)
        | take(s.centerSvg, next.centerSvg) | take(s.loadedFileWidth, next.loadedFileWidth)
        | take(s.loadedFileHeight, next.loadedFileHeight) | take(s.svgScale, next.svgScale)
        | take(s.xOffset, next.xOffset) | take(s.yOffset, next.yOffset)
        | take(s.useDocumentBounds, next.useDocumentBounds)
        | take(s.skipMarginColoring, next.skipMarginColoring);
    if (paper || placed)
        m_transformDirty = true;
    const bool grid = take(s.thinLineScale, next.thinLineScale) | take(s.gridIntervalMM, next.gridIntervalMM)
        | take(s.gridCenterVertical, next.gridCenterVertical);
    if (grid)
        m_gridDirty = true;
    // These four need no flag. synchronize() compares renderScale itself, and render() and
    // drawGrid() read the other three afresh in each pass that draws.
    s.renderScale = next.renderScale;
    s.backgroundColor = next.backgroundColor;
    s.showGrid = next.showGrid;
    s.gridDimAlpha = next.gridDimAlpha;
}

QOpenGLFramebufferObject *BezierRendererFBO::createFramebufferObject(const QSize &size)
{
    // The limits are read here: this runs before the first render(), with
    // the context current. Multisampled attachments are renderbuffers, so
    // their own limit counts too. A context below 4.1 core (an old driver,
    // OpenGL ES) resolves none of the functions, and calling one would crash
    // the render thread: the preview then stays empty.
    if (!m_limitsRead) {
        // Set before the attempt, so a context that cannot resolve the functions is asked, and
        // reported, once per renderer.
        m_limitsRead = true;
        m_functionsResolved = initializeOpenGLFunctions();
        if (m_functionsResolved) {
            GLint maxTexture = 0;
            GLint maxRenderbuffer = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
            glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
            if (maxTexture > 0 && maxRenderbuffer > 0)
                m_maxTextureSize = std::min(maxTexture, maxRenderbuffer);
        } else {
            qCCritical(logRenderer) << "The page preview needs OpenGL 4.1 (core profile), which this display "
                                       "does not offer: it stays empty.";
        }
    }

    // A driver may still refuse a size within the limits (memory): halve the
    // largest side until it accepts, down to about the item's own size.
    int limit = m_maxTextureSize;
    // For an 800 x 600 item this is 800. A refused framebuffer 3200 wide leads to a retry with
    // limit 1600, since 1600 is not below 800; a refused one 1500 wide ends the search, since 750
    // is.
    const int smallest = std::max({size.width(), size.height(), 256});
    for (;;) {
        const auto layout = BezierRendererLayout::framebufferLayout(
            size.width(), size.height(), m_settings.renderScale, limit);
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setSamples(layout.samples);
        format.setInternalTextureFormat(GL_RGBA8);
        auto framebuffer
            = std::make_unique<QOpenGLFramebufferObject>(QSize(layout.width, layout.height), format);
        const int largest = std::max(layout.width, layout.height);
        // The last candidate is returned even when the driver refused it, so the loop ends with a
        // framebuffer object in either case.
        if (framebuffer->isValid() || largest / 2 < smallest) {
            // Keep what was really built, not what was asked for: viewport, pixel size and line
            // widths must match this framebuffer after the limits have reduced it.
            m_textureScale = layout.textureScale;
            m_framebufferWidth = layout.width;
            m_framebufferHeight = layout.height;
            // Both marks are needed because the pixelDim uniform and the grid vertices are
            // computed from the framebuffer's pixel size. updateWindowSize() passes the change on
            // to the transform.
            m_sizeDirty = true;
            m_gridDirty = true;
            // Ownership goes to the scene graph, which deletes the framebuffer when it is
            // replaced.
            return framebuffer.release();
        }
        qCWarning(logRenderer) << "The driver refused a preview framebuffer of" << layout.width << "x"
                               << layout.height << "pixels; trying a smaller one.";
        limit = largest / 2;
    }
}

// Runs one pass in a fixed order: pending uploads and uniforms, GL state, clear, grid, curves. It
// works on the copies made by synchronize() and does not touch the item or its grouping.
void BezierRendererFBO::render()
{
    if (!m_functionsResolved)
        return;
    if (!m_initialised) {
        initializeBuffers();
        // Nothing is drawn in this pass; ask for the first real frame.
        update();
        return;
    }
    if (!curveProgramLinked()) {
        qCCritical(logRenderer) << "Cannot render: shader program not properly initialized!";
        return;
    }

    // The buffer and the vertex array must both be bound before uploadCurves(), which refills the
    // one and redeclares its layout in the other; the uniform calls need the program.
    m_curveBuffer->bind();
    m_curveArray->bind();
    m_curveProgram->bind();

    if (m_hasGrouping) {
        // The order lets one pass finish the work: a curve upload and a new size both mark the
        // transform dirty, and updateTransformation() comes after them.
        uploadCurves();
        updateWindowSize();
        updateTransformation();
        // The render group chooses which visibility words are sent, so a new group needs the words
        // again even when no bit has changed.
        if (m_renderGroupDirty || m_enablementPending) {
            setEnablementUniform();
            setRenderGroupUniforms();
            m_renderGroupDirty = false;
            m_enablementPending = false;
        }
    }

    // Sent in each pass, as the texture scale can change with a new framebuffer while the setting
    // stays the same. The product keeps thin lines in proportion to the framebuffer.
    if (m_curveUniforms.thinLineScale < 0)
        qCWarning(logRenderer) << "thinLineScale uniform not found in shader!";
    else
        m_curveProgram->setUniformValue(
            m_curveUniforms.thinLineScale, m_settings.thinLineScale * m_textureScale);

    // The scene graph renders between our passes and leaves its own state.
    glViewport(0, 0, m_framebufferWidth, m_framebufferHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    enableBlending();

    const QColor &background = m_settings.backgroundColor;
    // The clear alpha is fixed at 1, so a translucent background colour still gives an opaque
    // preview.
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The depth test is off, so drawing order decides what lies on top: the curves go over the
    // grid.
    drawGrid();
    // One point is one whole cubic segment with its four control points; the geometry shader stage
    // produces the visible shape from it.
    glDrawArrays(GL_POINTS, 0, m_curveCount);

    m_curveBuffer->release();
    m_curveArray->release();
    m_curveProgram->release();
}

// Draws the grid lines as triangles with their own program and vertex array. It is called in the
// middle of the curve pass and has to hand back the curve bindings on the way out.
void BezierRendererFBO::drawGrid()
{
    if (!m_settings.showGrid || !m_gridProgram || !m_gridProgram->isLinked() || !m_gridBuffer || !m_gridArray)
        return;
    // Built on demand: while the grid is hidden the mark stays set, and changes made meanwhile
    // cost one rebuild when it is shown again.
    if (m_gridDirty) {
        buildGridLines();
        m_gridDirty = false;
    }
    if (m_gridVertexCount <= 0)
        return;
    m_gridArray->bind();
    m_gridProgram->bind();
    m_gridProgram->setUniformValue(m_gridUniforms.windowSize,
        QVector2D(static_cast<float>(m_framebufferWidth), static_cast<float>(m_framebufferHeight)));
    m_gridProgram->setUniformValue(
        m_gridUniforms.lineColor, QVector4D(0xBB / 255.0f, 0xBB / 255.0f, 1.0f, m_settings.gridDimAlpha));
    glDrawArrays(GL_TRIANGLES, 0, m_gridVertexCount);
    m_gridProgram->release();
    m_gridArray->release();
    // Without these two lines the curve draw that follows in render() would run with no program
    // and no vertex array bound.
    m_curveArray->bind();
    m_curveProgram->bind();
}

void BezierRendererFBO::enableBlending()
{
    // Colours blend by source alpha; the framebuffer's alpha stays opaque, or
    // the scene graph would show the window through translucent strokes.
    glEnable(GL_BLEND);
    // A stroke of alpha 0.5 over an opaque pixel leaves alpha 0.5 x 1 + 1 x 0.5 = 1. With the
    // source alpha as factor it would be 0.25 + 0.5 = 0.75, and the window would show through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool BezierRendererFBO::curveProgramLinked() const
{
    return m_curveProgram && m_curveProgram->isLinked();
}

// Makes the programs, buffers and vertex arrays once, from the first render() that gets this far,
// because they need the current context. Failures are logged, and m_initialised is set all the
// same, so nothing is retried in later passes.
void BezierRendererFBO::initializeBuffers()
{
    initializeOpenGLFunctions();
    buildShaders();

    enableBlending();
    glEnable(GL_MULTISAMPLE);

    m_curveBuffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    m_curveArray = std::make_unique<QOpenGLVertexArrayObject>();
    if (m_curveBuffer->create() && m_curveArray->create()) {
        m_curveArray->bind();
        m_curveBuffer->bind();
        m_curveCount = 2;
        m_curveBuffer->allocate(kPlaceholderCurves, sizeof(kPlaceholderCurves));
        declareCurveAttributes();
        m_curveArray->release();
        m_curveBuffer->release();
    } else {
        qCWarning(logRenderer) << "Failed to create VBO/VAO";
    }

    m_gridBuffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
    m_gridBuffer->setUsagePattern(QOpenGLBuffer::DynamicDraw);
    m_gridArray = std::make_unique<QOpenGLVertexArrayObject>();
    if (m_gridBuffer->create() && m_gridArray->create()) {
        m_gridArray->bind();
        m_gridBuffer->bind();
        glEnableVertexAttribArray(0);
        // The vertex array records the buffer bound at the moment of this call, so the grid buffer
        // has to be bound first. Each vertex is an x, y pair of floats.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        m_gridArray->release();
        m_gridBuffer->release();
    } else {
        qCWarning(logRenderer) << "Failed to create grid VBO/VAO";
        // Dropping both objects makes drawGrid() return early, so the curves are still drawn
        // without a grid.
        m_gridBuffer.reset();
        m_gridArray.reset();
    }
    m_initialised = true;
}

// Describes CurveVertex to the vertex shader: locations 0 to 3 are the control points, 4 to 7 the
// colour and the three indices, 8 the stroke width. The curve buffer and the curve array must be
// bound. A change to the struct's fields or their types must be matched here and in the shader
// inputs.
void BezierRendererFBO::declareCurveAttributes()
{
    constexpr GLsizei stride = sizeof(CurveVertex);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void *>(offset); };
    const std::size_t points[4] = {offsetof(CurveVertex, controlPoint0), offsetof(CurveVertex, controlPoint1),
        offsetof(CurveVertex, controlPoint2), offsetof(CurveVertex, controlPoint3)};
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, stride, at(points[i]));
    }
    const std::size_t words[4] = {offsetof(CurveVertex, color), offsetof(CurveVertex, strokeIndex),
        offsetof(CurveVertex, layerIndex), offsetof(CurveVertex, groupIndex)};
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribIPointer(4 + i, 1, GL_UNSIGNED_INT, stride, at(words[i]));
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(CurveVertex, strokeWidth)));
}

namespace {

// Compiles one stage into the program and logs the failure text with the compiler's log, leaving
// it to the caller to decide whether to go on.
bool addStage(QOpenGLShaderProgram &program, QOpenGLShader::ShaderTypeBit stage, const char *source,
    const char *failure)
{
    if (program.addShaderFromSourceCode(stage, source))
        return true;
    qCCritical(logRenderer) << failure;
    qCCritical(logRenderer) << "Shader Log:" << program.log();
    return false;
}

}  // namespace

// Builds the curve program, which the preview cannot do without, and then the grid program, which
// it can. Each becomes a member only after it has linked, so a non-null program is a usable one.
void BezierRendererFBO::buildShaders()
{
    auto curve = std::make_unique<QOpenGLShaderProgram>();
    bool compiled
        = addStage(*curve, QOpenGLShader::Vertex, m_sources.curveVertex, "Vertex Shader Compilation Failed!");
    // The call stands before && compiled so that this stage is compiled even after an earlier
    // failure, and one run logs the errors of all stages.
    compiled = addStage(*curve, QOpenGLShader::Geometry, m_sources.curveGeometry,
                   "Geometry Shader Compilation Failed!")
        && compiled;
    compiled = addStage(*curve, QOpenGLShader::Fragment, m_sources.curveFragment,
                   "Fragment Shader Compilation Failed!")
        && compiled;
    if (!compiled) {
        qCCritical(logRenderer) << "Shader compilation failed, cannot continue with initialization!";
        // Leaving here keeps m_curveProgram null, which render() reports before it returns, and
        // the grid program is not built either.
        return;
    }
    if (!curve->link()) {
        qCCritical(logRenderer) << "Shader Link Error:" << curve->log();
        return;
    }
    // Bound because setUniformValue() below writes to the program that is current.
    if (!curve->bind()) {
        qCCritical(logRenderer) << "Shader Binding Error:" << curve->log();
        return;
    }
    // Locations are fixed by linking, so they are looked up once. A name that the linked program
    // does not use gives -1.
    m_curveUniforms = CurveUniforms {
        .transform = curve->uniformLocation("transform"),
        .renderEnabled = curve->uniformLocation("renderEnabled"),
        .renderGroup = curve->uniformLocation("renderGroup"),
        .svgScale = curve->uniformLocation("svgScale"),
        .pixelDim = curve->uniformLocation("pixelDim"),
        .renderStrokeWidth = curve->uniformLocation("renderStrokeWidth"),
        .strokeScaleMode = curve->uniformLocation("strokeScaleMode"),
        .thinLineScale = curve->uniformLocation("thinLineScale"),
        .drawingCullBox = curve->uniformLocation("drawingCullBoxPX"),
        .marginCullBox = curve->uniformLocation("marginCullBoxPX"),
    };
    QMatrix4x4 placeholderScale;
    placeholderScale.scale(1.5f, 1.5f);
    curve->setUniformValue(m_curveUniforms.transform, placeholderScale);
    curve->release();
    m_curveProgram = std::move(curve);

    auto grid = std::make_unique<QOpenGLShaderProgram>();
    const bool gridVertex = addStage(
        *grid, QOpenGLShader::Vertex, m_sources.gridVertex, "Grid Vertex Shader Compilation Failed!");
    const bool gridFragment = addStage(
        *grid, QOpenGLShader::Fragment, m_sources.gridFragment, "Grid Fragment Shader Compilation Failed!");
    if (gridVertex && gridFragment && grid->link()) {
        m_gridUniforms = GridUniforms {
            .windowSize = grid->uniformLocation("windowSize"),
            .lineColor = grid->uniformLocation("lineColor"),
        };
        m_gridProgram = std::move(grid);
        return;
    }
    qCCritical(logRenderer) << "Grid shader setup failed, grid pass disabled:" << grid->log();
}

// Moves the pending copy into the curve buffer, which render() has bound. An empty page is
// uploaded too: the count becomes 0 and the draw call then draws nothing.
void BezierRendererFBO::uploadCurves()
{
    if (!m_curvesPending)
        return;
    m_curvesPending = false;
    QElapsedTimer clock;
    clock.start();
    const auto bytes = static_cast<qsizetype>(m_pendingCurves.size() * sizeof(CurveVertex));
    m_curveCount = static_cast<int>(bytes / static_cast<qsizetype>(sizeof(CurveVertex)));
    // The mask rounds the byte count down to a multiple of 4: 1003 would become 1000.
    m_curveBuffer->allocate(m_pendingCurves.data(), static_cast<int>(bytes & ~qsizetype(3)));
    declareCurveAttributes();
    // New curves may belong to a document of another size, so the placement is computed again in
    // the same pass.
    m_transformDirty = true;
    // The copy is not needed once the buffer holds it.
    std::vector<CurveVertex>().swap(m_pendingCurves);
    qCInfo(logRenderer).nospace() << "preview: uploaded " << m_curveCount << " curves in " << clock.elapsed()
                                  << " ms";
}

// Tells the shader how large one pixel is. Clip space runs from -1 to 1, so a framebuffer 1000
// pixels wide gives 2 / 1000 = 0.002 per pixel.
void BezierRendererFBO::updateWindowSize()
{
    if (!m_sizeDirty)
        return;
    if (!curveProgramLinked()) {
        qCCritical(logRenderer) << "Shader program not linked in updateWindowSize()!";
        return;
    }
    // Returning with m_sizeDirty still set means the size is tried again in the next pass.
    if (m_framebufferWidth <= 0 || m_framebufferHeight <= 0)
        return;
    m_curveProgram->setUniformValue(m_curveUniforms.pixelDim,
        QVector2D(
            2.0f / static_cast<float>(m_framebufferWidth), 2.0f / static_cast<float>(m_framebufferHeight)));
    m_transformDirty = true;
    m_sizeDirty = false;
}

// Gathers paper, document, margins and framebuffer size into one layout request and sends the
// results as uniforms. While the geometry is not current it returns with the mark still set, and
// the placement follows once the curves match again.
void BezierRendererFBO::updateTransformation()
{
    if (!m_transformDirty || !m_geometryCurrent)
        return;
    if (!curveProgramLinked()) {
        qCCritical(logRenderer) << "Shader program not linked in updateTransformation()!";
        return;
    }
    BezierRendererLayout::PlacementInput in;
    in.paperWidth = m_settings.paperWidth;
    in.paperHeight = m_settings.paperHeight;
    in.documentWidth = m_documentWidth;
    in.documentHeight = m_documentHeight;
    in.svgScale = m_settings.svgScale;
    in.xOffset = m_settings.xOffset;
    in.yOffset = m_settings.yOffset;
    in.rotation = static_cast<int>(m_settings.rotation);
    in.leftMargin = m_settings.leftMargin;
    in.rightMargin = m_settings.rightMargin;
    in.topMargin = m_settings.topMargin;
    in.bottomMargin = m_settings.bottomMargin;
    in.useDocumentBounds = m_settings.useDocumentBounds;
    in.skipMarginColoring = m_settings.skipMarginColoring;
    in.framebufferWidth = m_framebufferWidth;
    in.framebufferHeight = m_framebufferHeight;
    const auto placed = BezierRendererLayout::placement(in);
    if (placed.unexpectedRotation)
        qCWarning(logRenderer) << "Unexpected rotation value:" << in.rotation;

    const CurveUniforms &u = m_curveUniforms;
    // QMatrix4x4 reads its float array row by row, while the layout delivers its values column by
    // column, so they are transposed back.
    m_curveProgram->setUniformValue(u.transform, QMatrix4x4(placed.transform.data()).transposed());
    m_curveProgram->setUniformValue(u.strokeScaleMode, 1.0f);
    m_curveProgram->setUniformValue(u.svgScale, placed.pixelsPerDocumentMM);
    // Four values of tuple size 1: the shader sees an array of four floats, not one vec4. The
    // margin box below is sent the same way.
    m_curveProgram->setUniformValueArray(u.drawingCullBox, placed.drawingCullBox.data(), 4, 1);
    m_curveProgram->setUniformValueArray(u.marginCullBox, placed.marginCullBox.data(), 4, 1);
    m_transformDirty = false;
}

// Sends the visibility words of the kind being drawn by. Bit i % 32 of word i / 32 belongs to
// index i, so the array must arrive without gaps or reordering.
void BezierRendererFBO::setEnablementUniform()
{
    if (!curveProgramLinked()) {
        qCCritical(logRenderer) << "Shader program not linked in setEnablementUniform()!";
        return;
    }
    const unsigned group = m_settings.renderGroup;
    // A render group other than 1 or 2 falls back to the colour words.
    const auto &words = m_enabledWords[group == 1 || group == 2 ? group : 0];
    // A page with 20000 colours has 20000 / 32 + 1 = 626 words, of which the first 512 are sent.
    const int count = std::min(static_cast<int>(words.size()), kEnablementWords);
    if (count > 0) {
        // The words go over as they are: a set top bit is a negative int.
        m_curveProgram->setUniformValueArray(
            m_curveUniforms.renderEnabled, reinterpret_cast<const GLint *>(words.data()), count);
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        qCWarning(logRenderer) << "Error in UniformValueArray assignment:" << error;
}

void BezierRendererFBO::setRenderGroupUniforms()
{
    if (!curveProgramLinked()) {
        qCCritical(logRenderer) << "Shader program not linked when trying to set renderStrokeWidth!";
        return;
    }
    m_curveProgram->setUniformValue(m_curveUniforms.renderGroup, static_cast<GLint>(m_settings.renderGroup));
    // A location below 0 means the linked shader has no such uniform, and the stroke width switch
    // then has no effect.
    if (m_curveUniforms.renderStrokeWidth < 0) {
        qCWarning(logRenderer) << "renderStrokeWidth uniform not found in shader!";
        return;
    }
    m_curveProgram->setUniformValue(
        m_curveUniforms.renderStrokeWidth, static_cast<GLint>(m_renderStrokeWidth));
}

// Lays the grid out for the present paper and framebuffer size and stores it for drawGrid(). The
// line width uses the same scaled value as the thin curves, so both keep the same weight at each
// render scale.
void BezierRendererFBO::buildGridLines()
{
    BezierRendererLayout::GridInput in;
    in.paperWidth = m_settings.paperWidth;
    in.paperHeight = m_settings.paperHeight;
    in.intervalMM = m_settings.gridIntervalMM;
    in.centerVertical = m_settings.gridCenterVertical;
    in.framebufferWidth = m_framebufferWidth;
    in.framebufferHeight = m_framebufferHeight;
    in.lineWidthPX = m_settings.thinLineScale * m_textureScale;
    const std::vector<float> vertices = BezierRendererLayout::gridLineVertices(in);
    // Two floats make a vertex, so 12 floats are 6 vertices, or two triangles. With no vertices
    // the buffer keeps its old content, and the count of 0 stops drawGrid() from drawing it.
    m_gridVertexCount = static_cast<int>(vertices.size() / 2);
    if (m_gridVertexCount > 0 && m_gridBuffer) {
        m_gridBuffer->bind();
        m_gridBuffer->allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(float)));
        // The array buffer binding is not part of the vertex array's state, so it is put back by
        // hand for the rest of the curve pass.
        m_curveBuffer->bind();
    }
}

}  // namespace rv::renderer
