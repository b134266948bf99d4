// The plotter's init file read into the axis settings, and texts written for QML.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "GenerationFixture.h"
#include "rvtest/TestFiles.h"

using rv::document::svgConverter;

namespace {

using PlotterFileTest = GenerationFixture;

// A file without a single known key still counts as read: the call returns true and signals once,
// but the settings stay equal to the defaults.
TEST_F(PlotterFileTest, ReadsKnownKeysAndSkipsOtherLines)
{
    const rv::settings::plotterCfg defaults = converter.plotterSettings();
    QSignalSpy changed(&converter, &svgConverter::plotterCfgChanged);
    EXPECT_TRUE(converter.readPlotterFile(QUrl::fromLocalFile(write("init_plotter.txt", "G54 G90 G21\n"))));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(converter.plotterSettings(), defaults);

    // Each line is parsed by itself, so the broken one in the middle does not stop the third from
    // applying. Settings that no line names keep their value.
    EXPECT_TRUE(converter.readPlotterFile(QUrl::fromLocalFile(
        write("init_plotter.txt", "{\"yvm\": 4200, \"yhd\": 1}\n{not json\n{\"g56x\": 3, \"ztn\": -7}\n"))));
    const rv::settings::plotterCfg read = converter.plotterSettings();
    EXPECT_EQ(read.qyVel, 4200);
    EXPECT_TRUE(read.qyHomd);
    EXPECT_EQ(read.qzMin, -7);
    EXPECT_EQ(read.qxVel, defaults.qxVel);
    EXPECT_EQ(read.qxHomd, defaults.qxHomd);
}

// A value written as text reads as the number it holds; other text as 0.
TEST_F(PlotterFileTest, NumbersGivenAsTextKeepTheirValue)
{
    // Text is converted as a whole: blanks around it and an exponent are accepted, so " -2.5e2 "
    // gives -250, but "12mm" gives 0 and not 12.
    ASSERT_TRUE(converter.readPlotterFile(QUrl::fromLocalFile(write("init_plotter.txt",
        "{\"xfr\": \"3000\", \"yjm\": \" -2.5e2 \", \"zfr\": \"fast\", \"afr\": \"12mm\"}\n"))));
    const rv::settings::plotterCfg read = converter.plotterSettings();
    EXPECT_EQ(read.qxVel, 3000);
    EXPECT_EQ(read.qyAcc, -250);
    EXPECT_EQ(read.qzVel, 0);
    EXPECT_EQ(read.qaVel, 0);
}

// The value counts as an integer, so 0.5 is false and 2 is true, and text follows the same rule.
// Settings carry over between cases, so a false after a true also shows that the key is written
// and not skipped.
TEST_F(PlotterFileTest, PolarityNeedsANonZeroInteger)
{
    const struct
    {
        const char *line;
        bool polarity;
    } cases[] = {{"{\"1po\": 2}", true}, {"{\"1po\": 0.5}", false}, {"{\"1po\": 0}", false},
        {"{\"1po\": \"1\"}", true}, {"{\"1po\": \"0\"}", false}, {"{\"1po\": \"on\"}", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(converter.readPlotterFile(QUrl::fromLocalFile(write("p.txt", c.line))));
        EXPECT_EQ(converter.plotterSettings().qxPol, c.polarity);
    }
    EXPECT_FALSE(converter.readPlotterFile(QUrl::fromLocalFile(folder.filePath("missing.txt"))));
}

TEST_F(PlotterFileTest, WriteFileReplacesWholeOrKeepsTheOldFile)
{
    const QString path = write("config.txt", "old");
    EXPECT_TRUE(converter.writeFile(QUrl::fromLocalFile(path), "new ✓"));
    EXPECT_EQ(rv::test::readFileBytes(path), "new ✓");
    // A missing parent folder is reported as failure and not created.
    EXPECT_FALSE(converter.writeFile(QUrl::fromLocalFile(folder.filePath("no/such/config.txt")), "x"));
}

}  // namespace
