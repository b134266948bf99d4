// The box item over a real session, its render cache and, for edited boxes,
// a real stroke edit pass: what it covers, what it paints, when it repaints,
// and its texture size (this executable runs at device pixel ratio 2).

#include "TextEditFixture.h"

#include "ExecutorTurns.h"

#include "templateeditor/TemplateBoxItem.h"
#include "text/EnginePaths.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <map>

using rv::templateeditor::DprWatcher;
using rv::templateeditor::TemplateBoxItem;
using rv::templateeditor::TemplateBoxRenderCache;
using rv::templateeditor::TemplateEditSession;

namespace {

// Set before the test main makes the application, which reads it once. The
// test's environment can carry only one variable through its discovery.
const bool kScaledByTwo = qputenv("QT_SCALE_FACTOR", "2");

// Counts the paints the scene graph asks for.
class CountingBoxItem : public TemplateBoxItem
{
public:
    using TemplateBoxItem::TemplateBoxItem;
    // Counts before handing on, so a paint that draws nothing counts too. painted() goes through
    // this override as well, so the tests that compare counts use render() alone.
    void paint(QPainter *painter) override
    {
        ++paints;
        TemplateBoxItem::paint(painter);
    }
    int paints = 0;
};

// What the test's render function returns for one box: a path in box millimetres, or a failed
// result when ok is false. The default path stays well inside a box.
struct Drawing
{
    std::string path = "M 1 1 L 5 5";
    bool ok = true;
};

class BoxItemTest : public TextEditModeTest
{
protected:
    void SetUp() override
    {
        rv::text::resetForTests(std::nullopt);
        rv::text::TextEngineExecutor::instance().reset();
        TextEditModeTest::SetUp();
        // Box-local millimetres: the cache reads the result's strokes as such.
        s().renderCache().setRenderFunction(
            [this](const std::string &svg, const rv::text::TextRenderRequest &) {
                Drawing drawing;
                for (const auto &[id, d] : drawings_) {
                    // The closing quote belongs to the search, so rv-tb-1 is not found in
                    // rv-tb-10. drawings_ is read at each render, so a test may change it and have
                    // the next render pick it up.
                    if (svg.find("id=\"" + id + "\"") != std::string::npos)
                        drawing = d;
                }
                rv::text::TextRenderResult result;
                result.ok = drawing.ok;
                if (drawing.ok)
                    result.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\" "
                                 "viewBox=\"0 0 10 10\"><path d=\""
                        + drawing.path + "\" stroke=\"#ff0000\" fill=\"none\"/></svg>";
                return result;
            });
        window_->resize(400, 400);
        window_->show();
    }

    void TearDown() override
    {
        // The items have the window's content item as parent but are owned by items_, so they are
        // deleted here, before the base class takes its objects down.
        items_.clear();
        TextEditModeTest::TearDown();
    }

    // The reference stays good until TearDown: items_ holds pointers, so a further call that makes
    // the vector grow does not move the item.
    CountingBoxItem &item(const QString &id, TemplateEditSession *session, double pxPerMm = 1.0)
    {
        auto *box = new CountingBoxItem(window_->contentItem());
        box->setPxPerMm(pxPerMm);
        box->setSession(session);
        box->setItemId(id);
        items_.emplace_back(box);
        return *box;
    }

    // Lays the item out as the canvas does.
    static void place(TemplateBoxItem &box)
    {
        const QRectF r = box.paintRectMm();
        box.setPosition(r.topLeft() * box.pxPerMm());
        box.setSize(r.size() * box.pxPerMm());
    }

    // Renders the window; the scene graph paints only what asked for it.
    void render() { window_->grabWindow(); }

    // Paints straight into an image, without window or scene graph. Pixel column 0 is the left
    // edge of paintRectMm, not of the box, and an empty area gives a null image.
    static QImage painted(TemplateBoxItem &box)
    {
        const QRectF r = box.paintRectMm();
        QImage image((r.size() * box.pxPerMm()).toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which could count as ink.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        box.paint(&painter);
        return image;
    }

    // The first column and row holding a painted pixel, and the colour found there.
    static std::tuple<int, int, QColor> firstInk(const QImage &image)
    {
        // Columns are the outer loop, so x is the leftmost ink of the image, while y is only the
        // topmost within that column.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    return {x, y, image.pixelColor(x, y)};
            }
        }
        return {-1, -1, QColor()};
    }

    // Parsed strokes carry float rounding.
    static void expectNear(const QRectF &actual, const QRectF &expected)
    {
        EXPECT_NEAR(actual.x(), expected.x(), 1e-4);
        EXPECT_NEAR(actual.y(), expected.y(), 1e-4);
        EXPECT_NEAR(actual.width(), expected.width(), 1e-4);
        EXPECT_NEAR(actual.height(), expected.height(), 1e-4);
    }

    static int lastInkX(const QImage &image)
    {
        for (int x = image.width() - 1; x >= 0; --x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    return x;
            }
        }
        return -1;
    }

    std::map<std::string, Drawing> drawings_;
    std::vector<std::unique_ptr<CountingBoxItem>> items_;
};

// The area is the box joined with the extent of its strokes. A path down to 60 in a box 40 high
// gives height 60; one starting at -5 moves the left edge from 20 to 15 and widens 100 to 105.
TEST_F(BoxItemTest, ThePaintedAreaFollowsStrokesOutsideTheBox)
{
    struct Case
    {
        const char *name;
        QString id;
        std::string path;
        QRectF paintRect;
        // The painted columns at 2 px/mm, item coordinates.
        int firstX;
        int lastX;
    };
    // The boxes stand at x 20, 100 x 40 mm.
    const Case cases[] = {
        {"inside", QStringLiteral("rv-tb-1"), "M 1 1 L 5 5", QRectF(20, 20, 100, 40), 2, 10},
        {"overflow below", QStringLiteral("rv-tb-2"), "M 1 1 L 5 60", QRectF(20, 80, 100, 60), 2, 10},
        {"left of the box", QStringLiteral("rv-tb-3"), "M -5 1 L 5 5", QRectF(15, 140, 105, 40), 0, 20},
    };
    for (const Case &c : cases)
        drawings_[c.id.toStdString()] = {c.path};
    runExecutorUntilIdle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateBoxItem &box = item(c.id, &s(), 2.0);
        EXPECT_TRUE(box.ready());
        EXPECT_FALSE(box.failed());
        expectNear(box.paintRectMm(), c.paintRect);
        const QImage image = painted(box);
        const auto [x, y, colour] = firstInk(image);
        // At 2 px/mm a path from 1 to 5 covers columns 2 to 10. With the area starting at -5, the
        // path covers (-5 + 5) * 2 = 0 to (5 + 5) * 2 = 20. One pixel either way allows for the
        // pen's width.
        EXPECT_NEAR(x, c.firstX, 1);
        EXPECT_NEAR(lastInkX(image), c.lastX, 1);
        EXPECT_EQ(colour.red(), 255);
    }
}

// Of these cases only the failed render counts as failed; a missing session, an empty or unknown
// id and an absent background are just empty.
TEST_F(BoxItemTest, ItemsWithNothingToShowAreNeitherReadyNorFailed)
{
    drawings_["rv-tb-2"] = {"", false};
    runExecutorUntilIdle();
    struct Case
    {
        const char *name;
        QString id;
        bool withSession;
        bool failed;
    };
    const Case cases[] = {
        {"background without one", TemplateBoxRenderCache::kBackgroundId, true, false},
        {"unknown id", QStringLiteral("rv-tb-99"), true, false},
        {"no session", QStringLiteral("rv-tb-1"), false, false},
        {"empty id", QString(), true, false},
        {"failed render", QStringLiteral("rv-tb-2"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateBoxItem &box = item(c.id, c.withSession ? &s() : nullptr);
        EXPECT_FALSE(box.ready());
        EXPECT_EQ(box.failed(), c.failed);
        EXPECT_TRUE(painted(box).isNull() || std::get<0>(firstInk(painted(box))) == -1);
        // A failed box may keep an area, so only the other cases are held to an empty one.
        if (!c.failed)
            EXPECT_TRUE(box.paintRectMm().isNull());
    }
}

TEST_F(BoxItemTest, PxPerMmTakesOnlyPositiveChangedValues)
{
    TemplateBoxItem &box = item(QStringLiteral("rv-tb-1"), &s());
    QSignalSpy changed(&box, &TemplateBoxItem::pxPerMmChanged);
    // Zero and negative values are dropped, and 1.0 + 1e-13 counts as the 1.0 that item() already
    // set.
    for (double ignored : {0.0, -2.0, 1.0, 1.0 + 1e-13})
        box.setPxPerMm(ignored);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(box.pxPerMm(), 1.0);
    box.setPxPerMm(3.0);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(box.pxPerMm(), 3.0);
}

TEST_F(BoxItemTest, AMovedBoxMovesItsAreaWithoutARepaint)
{
    runExecutorUntilIdle();
    CountingBoxItem &box = item(QStringLiteral("rv-tb-1"), &s(), 2.0);
    place(box);
    render();
    const int paints = box.paints;
    // Without a first paint, the later comparison of counts would hold even for an item that never
    // paints.
    ASSERT_GT(paints, 0);

    QSignalSpy area(&box, &TemplateBoxItem::paintRectChanged);
    ASSERT_TRUE(s().moveItem(QStringLiteral("rv-tb-1"), 30, 25));
    runExecutorUntilIdle();
    EXPECT_GE(area.size(), 1);
    EXPECT_EQ(box.paintRectMm(), QRectF(30, 25, 100, 40));
    // The area keeps its size, so only the item's position changes and the scene graph moves what
    // it has already painted.
    place(box);
    render();
    EXPECT_EQ(box.paints, paints);

    // A new drawing of the box does repaint it.
    ASSERT_TRUE(s().setBoxFontSize(QStringLiteral("rv-tb-1"), 20));
    runExecutorUntilIdle();
    render();
    EXPECT_GT(box.paints, paints);
}

// The render function draws in red while the editor's strokes use the box's pen colour, so ink
// without red shows that the editor's strokes replaced the cached drawing. A pen that cannot be
// read as a colour falls back to black.
TEST_F(BoxItemTest, AnEditedBoxShowsTheEditorsStrokesInItsPenColourOrBlack)
{
    struct Case
    {
        const char *pen;
        QColor expected;
    };
    for (const Case &c : {Case {"#0000ff", QColor(0, 0, 255)}, Case {"not a colour", QColor(Qt::black)}}) {
        SCOPED_TRACE(c.pen);
        TemplateModel model = a4Model();
        TextBox box = makeBox("rv-tb-1", {20, 20, 100, 40}, "Hello");
        box.penColor = c.pen;
        model.boxes.push_back(box);
        open(std::move(model));
        runExecutorUntilIdle();
        CountingBoxItem &shown = item(QStringLiteral("rv-tb-1"), &s(), 4.0);

        ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
        s().strokeEdit()->setDebounceInterval(0);
        doc()->setPlainText(QStringLiteral("Hello"));
        runExecutorUntilIdle();
        ASSERT_TRUE(s().strokeEdit()->publishCount() > 0);
        const QImage image = painted(shown);
        const auto [x, y, colour] = firstInk(image);
        ASSERT_GE(x, 0);
        // Antialiased edges thin the colour, never change its hue.
        EXPECT_EQ(colour.red() == 0 && colour.green() == 0, true) << colour.name().toStdString();
        EXPECT_EQ(colour.blue() > 0, c.expected.blue() > 0) << colour.name().toStdString();
        s().endTextEdit();
    }
}

TEST_F(BoxItemTest, ASuppressedResultDoesNotRepaintABoxShowingEditorStrokes)
{
    runExecutorUntilIdle();
    CountingBoxItem &box = item(QStringLiteral("rv-tb-1"), &s(), 2.0);
    ASSERT_TRUE(s().beginTextEdit(QStringLiteral("rv-tb-1"), quickDocument_, 1.0));
    s().strokeEdit()->setDebounceInterval(0);
    runExecutorUntilIdle();
    ASSERT_GT(s().strokeEdit()->publishCount(), 0);
    ASSERT_TRUE(s().renderCache().isSuppressed(QStringLiteral("rv-tb-1")));
    place(box);
    render();
    const int paints = box.paints;

    // The cache renders the suppressed box again and says so on its own signal.
    QSignalSpy suppressed(&s().renderCache(), &TemplateBoxRenderCache::suppressedItemChanged);
    drawings_["rv-tb-1"] = {"M 1 1 L 9 30"};
    TemplateModel changed = s().model();
    // The request goes straight to the cache with a later revision and other text. The session's
    // model and the editor's strokes stay as they are, so a repaint could only come from the
    // cache's new result.
    changed.revision += 100;
    changed.boxes[0].paragraphs[0].spans[0].text = "Changed";
    s().renderCache().request(changed, s().renderContext(), 0);
    runExecutorUntilIdle();
    // Shows that the new render did arrive; otherwise an unchanged paint count would say nothing.
    ASSERT_GE(suppressed.size(), 1);
    render();
    EXPECT_EQ(box.paints, paints);
}

TEST_F(BoxItemTest, DeletingTheSessionEmptiesEveryItemOnce)
{
    runExecutorUntilIdle();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QString id :
        {QStringLiteral("rv-tb-1"), QStringLiteral("rv-tb-2"), QStringLiteral("rv-tb-3")}) {
        TemplateBoxItem &box = item(id, &s());
        ASSERT_FALSE(box.paintRectMm().isNull());
        spies.push_back(std::make_unique<QSignalSpy>(&box, &TemplateBoxItem::sessionChanged));
    }
    // Deleted directly while the items still point at it; each has to let go of it and signal
    // once.
    delete session_.data();
    for (size_t i = 0; i < items_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spies[i]->size(), 1);
        EXPECT_EQ(items_[i]->session(), nullptr);
        EXPECT_TRUE(items_[i]->paintRectMm().isNull());
        EXPECT_FALSE(items_[i]->ready());
    }
}

// At ratio 2 the limit is 4096 / 2 = 2048 item units a side. 1000 x 3000 shrinks by 2048 / 3000
// and keeps its shape: 682.67 is cut to 682. Sizes within the limit are rounded to whole units,
// and a zero side gives the invalid size -1 x -1.
TEST_F(BoxItemTest, TheTextureStaysWithin4096DevicePixels)
{
    // The figures hold only at ratio 2, so both the variable and its effect are checked first.
    ASSERT_TRUE(kScaledByTwo);
    ASSERT_DOUBLE_EQ(window_->effectiveDevicePixelRatio(), 2.0);
    struct Case
    {
        QSizeF size;
        QSize texture;
    };
    const Case cases[] = {
        {{1000, 3000}, {682, 2048}},
        {{2048, 10}, {2048, 10}},
        {{100.4, 50.6}, {100, 51}},
        {{0, 50}, {-1, -1}},
    };
    TemplateBoxItem &box = item(QStringLiteral("rv-tb-1"), &s());
    for (const Case &c : cases) {
        box.setSize(c.size);
        EXPECT_EQ(box.textureSize(), c.texture) << c.size.width() << " x " << c.size.height();
    }
}

// The callback runs for event type 222 and not for the User event, and the filter lets the event
// go on, so the receiver sees it as well.
TEST(DprWatcher, CallsBackOnARatioChangeAndLetsTheEventThrough)
{
    int calls = 0;
    DprWatcher watcher([&calls] { ++calls; });
    // Counts what reaches the object after the filters.
    struct Receiver : QObject
    {
        int seen = 0;
        bool event(QEvent *e) override
        {
            // The comparison adds 1 for type 222 and 0 for others, so the User event sent first is
            // not counted.
            seen += e->type() == QEvent::Type(222);
            return QObject::event(e);
        }
    } receiver;
    receiver.installEventFilter(&watcher);

    QEvent ratio(QEvent::Type(222));
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &other);
    EXPECT_EQ(calls, 0);
    QCoreApplication::sendEvent(&receiver, &ratio);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(receiver.seen, 1);
}

}  // namespace
