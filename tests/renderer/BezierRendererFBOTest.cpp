// The renderer driven pass by pass in an offscreen OpenGL 4.1 context: how
// many segments the geometry stage makes of a cubic, and what each failure
// logs.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_4_1_Core>

#include <memory>
#include <string>

#include "PreviewScene.h"
#include "renderer/BezierRenderer.h"
#include "renderer/BezierRendererFBO.h"
#include "rvtest/MessageCapture.h"

using rv::test::fillGrouping;
using rv::test::lineCurve;

namespace {

// Shared bench for the pass tests. SetUp leaves the context current and the item describing the
// page; start() then makes a renderer and runs its first pass, and pass() runs further ones. A
// test that starts a second renderer must first reset both renderer and framebuffer, since pass()
// creates a framebuffer only when there is none.
class RendererPasses : public ::testing::Test
{
protected:
    // The order matters: the surface takes the format the context really got, makeCurrent needs
    // both, and the function table resolves only against a current context. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        QSurfaceFormat format;
        format.setVersion(4, 1);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        surface.setFormat(context.format());
        surface.create();
        ASSERT_TRUE(context.makeCurrent(&surface));
        ASSERT_TRUE(gl.initializeOpenGLFunctions());

        // A 200 x 100 mm paper at one pixel per millimetre; document and
        // paper coincide.
        item.setSize(QSizeF(200, 100));
        item.setPaperWidth(200.0f);
        item.setPaperHeight(100.0f);
        item.setSvgScale(1.0f);
        item.setShowGrid(false);
        // The item is given the address of the fixture's grouping, so a test changes the picture
        // by refilling that same object between passes.
        item.setBezierGrouping(&grouping);
    }

    void TearDown() override
    {
        // Both hold OpenGL objects, so they go while the context is still current. Left to the
        // member destructors they would be released after doneCurrent().
        renderer.reset();
        framebuffer.reset();
        context.doneCurrent();
    }

    // Makes the renderer the scene graph would make, with its framebuffer.
    void start(const rv::renderer::BezierShaders::Sources &sources = {})
    {
        // Sources carries plain char pointers, so a test that passes c_str() has to keep the
        // string alive while the renderer may still read it.
        renderer = std::make_unique<rv::renderer::BezierRendererFBO>(sources);
        pass();
    }

    // One frame as the scene graph runs it: hand-over, then render.
    void pass()
    {
        renderer->synchronize(&item);
        // Created after synchronize(), so the renderer already has the item's state when it is
        // asked for a framebuffer. Later passes draw into the same one.
        if (!framebuffer)
            framebuffer.reset(renderer->createFramebufferObject(QSize(200, 100)));
        framebuffer->bind();
        renderer->render();
    }

    // Triangles the geometry stage emitted during one pass.
    int trianglesOfOnePass()
    {
        // The query counts primitives as they leave the geometry stage, before clipping, so a
        // curve that bulges far off the paper still counts in full. It also counts whatever else a
        // pass draws, which is why SetUp turns the grid off.
        GLuint query = 0;
        gl.glGenQueries(1, &query);
        gl.glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        pass();
        gl.glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        // Asking for GL_QUERY_RESULT waits until the count is ready, so no polling is needed.
        gl.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        gl.glDeleteQueries(1, &query);
        return static_cast<int>(count);
    }

    QOpenGLContext context;
    QOffscreenSurface surface;
    QOpenGLFunctions_4_1_Core gl;
    // Declared before the item that points to it, and so destroyed after it.
    rv::renderer::BezierGrouping grouping;
    rv::renderer::BezierRenderer item;
    std::unique_ptr<rv::renderer::BezierRendererFBO> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
};

// A cubic whose both second differences are (0, -bend) millimetres (= pixels).
rv::renderer::CurveVertex bent(float bend)
{
    // With bend 10 the y values are 50, 60, 60, 50: 50 - 2 * 60 + 60 = -10 at the first end and 60
    // - 2 * 60 + 50 = -10 at the second. As both ends agree, the bend alone decides the segment
    // count.
    rv::renderer::CurveVertex curve;
    curve.controlPoint0 = {100, 50};
    curve.controlPoint1 = {100, 50 + bend};
    curve.controlPoint2 = {100, 50 + bend};
    curve.controlPoint3 = {100, 50};
    return curve;
}

// One renderer serves all the cases; only the grouping changes. The expected counts follow
// ceil(sqrt(3 * bend)), never below 1 and never above 45: a bend of 1000 would ask for
// ceil(sqrt(3000)) = 55 and gets 45.
TEST_F(RendererPasses, SegmentCountFollowsWangsFormulaWithinTheVertexBudget)
{
    // Two caps of nine spokes make 16 triangles each; a body of n segments 2n.
    const auto segments = [](int triangles) { return (triangles - 32) / 2; };
    // All second differences are zero here, so the formula gives 0 segments; the curve must still
    // come out as one segment with its two caps.
    rv::renderer::CurveVertex point;
    point.controlPoint0 = point.controlPoint1 = point.controlPoint2 = point.controlPoint3 = {40, 40};
    const struct
    {
        const char *name;
        rv::renderer::CurveVertex curve;
        int expected;
    } cases[] = {
        {"evenly spaced on a line", lineCurve(10, 10, 190, 90), 1},
        {"four coincident points", point, 1},
        {"bend 2 px: ceil(sqrt(6))", bent(2.0f), 3},
        {"bend 10 px: ceil(sqrt(30))", bent(10.0f), 6},
        {"bend 600 px: ceil(sqrt(1800)) = 43", bent(600.0f), 43},
        {"bend 1000 px: capped", bent(1000.0f), 45},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Document and paper sizes are equal, so a millimetre stays a pixel and the bends can be
        // read as pixels.
        fillGrouping(grouping, {c.curve}, 200.0f, 100.0f);
        // Six segments arrive as 12 + 32 = 44 triangles, and (44 - 32) / 2 = 6. A curve that was
        // not drawn would give -16, so it cannot pass for a short one.
        EXPECT_EQ(segments(trianglesOfOnePass()), c.expected);
    }

    // A hidden curve emits nothing.
    fillGrouping(grouping, {bent(10.0f)}, 200.0f, 100.0f);
    // Clears the whole first word of enable bits, the one that covers the curve's colour. Even the
    // caps must vanish, so the raw triangle count is compared.
    grouping.colorEnabled[0] = 0;
    EXPECT_EQ(trianglesOfOnePass(), 0);
}

// Swaps the first occurrence only. If the text is not found the source comes back unchanged; the
// shader then keeps its uniform, the expected warning is not logged and the calling test fails
// visibly.
std::string replaced(const char *source, const std::string &from, const std::string &to)
{
    std::string text(source);
    const auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(RendererPasses, ShaderFailuresAreLoggedAndNeverRetried)
{
    const std::string broken = "#version 410 core\nvoid main() { this is not glsl; }\n";
    // Compiles, but a program without main() does not link.
    const std::string unlinkable
        = "#version 410 core\nout vec4 colour;\nvoid paint() { colour = vec4(1.0); }\n";
    const struct
    {
        const char *name;
        // Each case overrides a single stage and the members left out keep their defaults, so the
        // message can be traced to that one stage.
        rv::renderer::BezierShaders::Sources sources;
        const char *message;
    } cases[] = {
        {"vertex", {.curveVertex = broken.c_str()}, "Vertex Shader Compilation Failed!"},
        {"geometry", {.curveGeometry = broken.c_str()}, "Geometry Shader Compilation Failed!"},
        {"fragment", {.curveFragment = broken.c_str()}, "Fragment Shader Compilation Failed!"},
        {"link", {.curveFragment = unlinkable.c_str()}, "Shader Link Error:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fillGrouping(grouping, {lineCurve(10, 10, 190, 90)}, 200.0f, 100.0f);
        // Installed before start(), because the setup messages are logged during the first pass. A
        // new capture for each case keeps the counts below apart.
        rv::test::MessageCapture log;
        start(c.sources);
        pass();
        pass();
        const QStringList lines = log.lines();
        EXPECT_TRUE(log.contains(QStringLiteral("rivvel.renderer: ") + c.message))
            << lines.join('\n').toStdString();
        // start() makes one pass and two more follow, yet the line is expected twice, not three
        // times: one of the three passes reports the failed setup instead.
        EXPECT_EQ(lines
                      .filter(QStringLiteral("rivvel.renderer: Cannot render: shader program not properly "
                                             "initialized!"))
                      .size(),
            2);
        EXPECT_FALSE(log.contains(QStringLiteral("Grid"))) << "no grid program is made";
        // Without these resets the next renderer would draw into the previous one's framebuffer
        // and never be asked to create its own.
        renderer.reset();
        framebuffer.reset();
    }
    rv::test::MessageCapture log;
    start({.curveVertex = broken.c_str()});
    EXPECT_TRUE(log.contains(QtCriticalMsg,
        QStringLiteral("Shader compilation failed, cannot continue with "
                       "initialization!")));
    EXPECT_FALSE(log.lines().filter(QStringLiteral("rivvel.renderer: Shader Log:")).isEmpty());
}

// The counterpart of the curve shader failures: a grid program that does not compile costs only
// the grid, and the curves are still drawn.
TEST_F(RendererPasses, BrokenGridOnlyDisablesTheGrid)
{
    const std::string broken = "#version 410 core\nvoid main() { nope }\n";
    item.setShowGrid(true);
    item.setGridIntervalMM(10.0f);
    // std::pair deduces const char * for both messages, so literals of different lengths still
    // give one element type, as the braced list needs.
    for (const auto &[sources, message] :
        {std::pair {rv::renderer::BezierShaders::Sources {.gridVertex = broken.c_str()},
             "Grid Vertex Shader Compilation Failed!"},
            std::pair {rv::renderer::BezierShaders::Sources {.gridFragment = broken.c_str()},
                "Grid Fragment Shader Compilation Failed!"}}) {
        SCOPED_TRACE(message);
        // On the middle of pixel row 50.
        fillGrouping(grouping, {lineCurve(10, 50.5f, 190, 50.5f)}, 200.0f, 100.0f);
        rv::test::MessageCapture log;
        start(sources);
        pass();
        EXPECT_TRUE(log.contains(QtCriticalMsg, QString::fromLatin1(message)));
        EXPECT_FALSE(
            log.lines().filter(QStringLiteral("Grid shader setup failed, grid pass disabled:")).isEmpty());
        EXPECT_FALSE(log.contains(QStringLiteral("Cannot render")));
        const QImage drawn = framebuffer->toImage(false);  // row 0 is the paper's top
        EXPECT_LT(qRed(drawn.pixel(100, 50)), 128) << "curves still drawn";
        // Pixel (10, 20) is where a vertical and a horizontal line of a 10 mm grid would cross, so
        // pure white there rules out both.
        EXPECT_EQ(drawn.pixel(10, 20), qRgb(255, 255, 255)) << "no grid line at 10 mm";
        renderer.reset();
        framebuffer.reset();
    }
}

// A context without the 4.1 core functions (here OpenGL ES, as an old driver
// would give): the renderer says so once and draws nothing, and the render
// thread does not crash on an unresolved function.
TEST(RendererWithoutCoreProfile, SaysSoOnceAndDrawsNothing)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(3, 0);
    QOpenGLContext context;
    context.setFormat(format);
    // A driver may create a context of another kind than the one asked for, so the kind is checked
    // as well. A display that cannot do this skips the test instead of failing it.
    if (!context.create() || !context.isOpenGLES())
        GTEST_SKIP() << "this display gives no OpenGL ES context";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));

    rv::renderer::BezierGrouping grouping;
    rv::renderer::BezierRenderer item;
    item.setSize(QSizeF(200, 100));
    item.setPaperWidth(200.0f);
    item.setPaperHeight(100.0f);
    item.setBezierGrouping(&grouping);
    fillGrouping(grouping, {lineCurve(10, 50, 190, 50)}, 200.0f, 100.0f);

    rv::test::MessageCapture log;
    rv::renderer::BezierRendererFBO renderer;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    for (int pass = 0; pass < 3; ++pass) {
        renderer.synchronize(&item);
        if (!framebuffer)
            framebuffer.reset(renderer.createFramebufferObject(QSize(200, 100)));
        // The renderer still has to hand out a framebuffer when it cannot draw, since the passes
        // bind it without asking.
        ASSERT_TRUE(framebuffer);
        framebuffer->bind();
        renderer.render();
    }
    // Three passes, one message: the notice belongs to the renderer, not to the frame.
    EXPECT_EQ(log.lines().filter(QStringLiteral("The page preview needs OpenGL 4.1")).size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Cannot render")));
    // Released while the context is current, as in the fixture's TearDown().
    framebuffer.reset();
    context.doneCurrent();
}

TEST_F(RendererPasses, MissingUniformsAndOddRotationsWarn)
{
    // A constant of the same name and value keeps the shader compiling but leaves no uniform to
    // look up, so its location is not found.
    const std::string noThinLines = replaced(rv::renderer::BezierShaders::curveGeometry,
        "uniform float thinLineScale = 1.0;", "const float thinLineScale = 1.0;");
    const std::string noStrokeWidths = replaced(rv::renderer::BezierShaders::curveGeometry,
        "uniform bool renderStrokeWidth = false;", "const bool renderStrokeWidth = false;");
    fillGrouping(grouping, {lineCurve(10, 50, 190, 50)}, 200.0f, 100.0f);
    {
        rv::test::MessageCapture log;
        start({.curveGeometry = noThinLines.c_str()});
        pass();
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("thinLineScale uniform not found in shader!")));
    }
    renderer.reset();
    framebuffer.reset();
    {
        rv::test::MessageCapture log;
        start({.curveGeometry = noStrokeWidths.c_str()});
        pass();
        EXPECT_TRUE(
            log.contains(QtWarningMsg, QStringLiteral("renderStrokeWidth uniform not found in shader!")));
    }
    renderer.reset();
    framebuffer.reset();
    {
        rv::test::MessageCapture log;
        // As unsigned this is 4294967295, yet the expected message says -1, so the value is read
        // as signed on its way to the log. The item keeps it, which is why this block comes last.
        item.setRotation(static_cast<unsigned>(-1));
        start();
        pass();
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unexpected rotation value: -1")))
            << log.lines().join('\n').toStdString();
    }
}

}  // namespace
