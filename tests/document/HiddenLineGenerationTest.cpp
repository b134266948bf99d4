// Shapes drawn over equal copies of themselves, or copies a hair's breadth
// off, generated through the controller's entry with hidden-line removal on:
// whatever lies under a later fill, its outline included, is not drawn.
#include <QUrl>

#include "GenerationFixture.h"
#include "rvtest/PenDownMoves.h"

namespace {

class HiddenLineGenerationTest : public GenerationFixture
{
protected:
    // Opens a drawing of tests/gcode/data/hidden-lines, gives each colour a
    // tool of its own and generates it.
    PenDownTrace generate(const QString &file)
    {
        settings.setHiddenLineRemoval(true);
        const QString path = QStringLiteral(RV_HIDDEN_LINE_DRAWINGS "/") + file;
        if (!converter.loadDocument(QUrl::fromLocalFile(path).toString())) {
            ADD_FAILURE() << "can't open " << path.toStdString();
            return {};
        }
        converter.setOutputFile(folder.filePath(QStringLiteral("drawing.gcode")));
        const QStringList keys = converter.camodel()->keys();
        for (int k = 0; k < keys.size(); ++k)
            manager().createToolAssignment(keys[k], toolset()[k]);
        EXPECT_EQ(converter.convertSvg(), 0);
        return penDownTrace(rv::test::readFileBytes(converter.outputFile()));
    }
};

TEST_F(HiddenLineGenerationTest, ShapesUnderEqualOrNearlyEqualCopiesLeaveNothing)
{
    struct Case
    {
        const char *file;
        double length;
        double box[4];  // left, top, right, bottom on the page, millimetres
    };
    const Case cases[] = {
        {"two-squares.svg", 120.0, {5, 5, 35, 35}},
        {"black-under-blue.svg", 120.0, {5, 5, 35, 35}},
        // The outline under a fill without a stroke goes; the line beside it stays.
        {"covered-outline.svg", 20.0, {10, 38, 30, 38}},
        {"exact-copies-10000.svg", 120.0, {5, 5, 35, 35}},
        // The last copy, the farthest off, with its square and nine lines.
        {"near-copies-1000.svg", 130.0, {10.027, 10.027, 20.027, 20.027}},
        {"near-copies-10000.svg", 130.0, {10.036, 10.036, 20.036, 20.036}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const PenDownTrace drawn = generate(QString::fromLatin1(c.file));
        EXPECT_NEAR(drawn.length, c.length, 0.05);
        // The page's y runs down, the machine's up from the page's foot.
        const double pageHeight = 40.0;
        const double box[4] = {drawn.box.left(), pageHeight - drawn.box.bottom(), drawn.box.right(),
            pageHeight - drawn.box.top()};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 0.05) << i;
    }
}

}  // namespace
