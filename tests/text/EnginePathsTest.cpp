// The shared engine: its private font copy, the font folders it is built
// over, when it is rebuilt, and the settings files it reads.
#include "BridgeFixture.h"

#include "text/FontNames.h"
#include "text/SharedEngine.h"

#include "rvtest/MessageCapture.h"

#include <QDir>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Shortens access to the executor, whose font generation is the number these tests follow to see
// when the engine was built or its fonts changed.
class EnginePathsTest : public BridgeTest
{
protected:
    static rv::text::TextEngineExecutor &executor() { return rv::text::TextEngineExecutor::instance(); }
    static quint64 generation() { return executor().fontGeneration(); }
};

TEST_F(EnginePathsTest, PrivateCopyHoldsTheFontFilesAndTheEngineIsBuiltOnce)
{
    // The upper-case suffix checks two things at once: the file is recognised as a font, and its
    // copy gets a lower-case suffix.
    writeFont("res/svg_fonts/a.SVG", "Alpha");
    writeFont("res/svg_fonts/b.svg", "Beta");
    writeFile("res/svg_fonts/c.txt", "not a font");
    resetBridge(scratch("res"));
    // Attached after the reset, so it records just what building the engine announces.
    QSignalSpy spy(&executor(), &rv::text::TextEngineExecutor::fontGenerationChanged);

    text_engine::TextEngine *first = &rv::text::sharedEngine();
    const QString copy = rv::text::builtinFontsDir();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(QDir(copy).entryList(QDir::Files, QDir::Name), (QStringList {"a.svg", "b.svg"}));
    // The engine is built over the private copy alone, not over the folder the fonts came from.
    EXPECT_EQ(first->fontDirectories(), (std::vector<std::string> {copy.toStdString()}));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toULongLong(), 1u);

    // A second request returns the same object and announces nothing, so the generation stays at
    // 1.
    EXPECT_EQ(&rv::text::sharedEngine(), first);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(generation(), 1u);
}

TEST_F(EnginePathsTest, CopyingFromAMissingFolderFails)
{
    EXPECT_FALSE(rv::text::copySvgFonts(scratch("missing"), scratch("target")));
    writeFont("from/x.Svg", "X");
    // The target's parent does not exist yet either; the copy creates the whole path.
    EXPECT_TRUE(rv::text::copySvgFonts(scratch("from"), scratch("deep/target")));
    EXPECT_TRUE(QFileInfo::exists(scratch("deep/target/x.svg")));
}

TEST_F(EnginePathsTest, FontGenerationFollowsTheAdditionalPath)
{
    writeFont("extra/Gamma.svg", "Gamma");
    // The first build takes the generation from 0 to 1, the base for the counts below.
    rv::text::sharedEngine();
    ASSERT_EQ(generation(), 1u);

    // Clearing a path that was never set changes nothing.
    rv::text::updateAdditionalFontPath("");
    rv::text::sharedEngine();
    EXPECT_EQ(generation(), 1u);

    // A missing folder changes the path but not the usable folders.
    const text_engine::TextEngine *before = &rv::text::sharedEngine();
    rv::text::updateAdditionalFontPath(scratch("nowhere").toStdString());
    EXPECT_EQ(generation(), 2u);
    // The path change alone raised the generation to 2. The usable folders are the same as before,
    // so the engine is kept and asking for it adds nothing.
    EXPECT_EQ(&rv::text::sharedEngine(), before);
    EXPECT_EQ(generation(), 2u);

    // An existing folder: once at once, once more at the rebuild.
    rv::text::updateAdditionalFontPath(scratch("extra").toStdString());
    EXPECT_EQ(generation(), 3u);
    // Asking for the engine is what triggers the rebuild, so the generation goes from 3 to 4 on
    // this line and not before.
    EXPECT_EQ(rv::text::sharedEngine().fontDirectories().back(), scratch("extra").toStdString());
    EXPECT_EQ(generation(), 4u);

    // The plain setter never announces a generation.
    rv::text::setAdditionalFontPath("");
    EXPECT_EQ(generation(), 4u);
}

TEST_F(EnginePathsTest, WithoutAnyFontFolderTheEngineCantBeHadButFontsCountAsAvailable)
{
    resetBridge(QString());
    EXPECT_TRUE(rv::text::builtinFontsDir().isEmpty());
    try {
        rv::text::sharedEngine();
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(e.what(), "No font directories found for text-engine");
    }

    rv::test::MessageCapture capture;
    // When the engine can't be had, the answer is unknown rather than no: the font counts as
    // available and one message gives the reason.
    EXPECT_TRUE(rv::text::isFontAvailable("Hershey Sans 1-stroke"));
    ASSERT_EQ(capture.messages().size(), 1);
    EXPECT_EQ(capture.messages()[0],
        "Font availability unknown for Hershey Sans 1-stroke: No font directories found for text-engine");
    // No engine was ever built after the reset, so no generation was counted.
    EXPECT_EQ(generation(), 0u);
}

TEST_F(EnginePathsTest, BuiltInSettingsKeepTheServiceOff)
{
    EXPECT_EQ(rv::text::defaultEngineFontFace(), "PlumoSpeculation");
    EXPECT_EQ(rv::text::scriptServiceUrl(), "");
    EXPECT_EQ(rv::text::loadedEngineConfig().letter_spacing, 100);
}

TEST_F(EnginePathsTest, UserSettingsOverrideOnlyTheirKeysAndAreReadOnce)
{
    // Three cases follow from these keys: letter_spacing is in both files and the user's 120 beats
    // 90, scrunch is only here and stays 7, and word_spacing is in neither and keeps its built-in
    // 100.
    writeFile("res/strokefont_conf.toml", "font_face = \"HersheySans1\"\nletter_spacing = 90\nscrunch = 7\n");
    resetBridge(scratch("res"));
    // Written before the first read of the settings, because that read fixes them for the rest of
    // the run.
    QFile user(rv::text::userConfigPath());
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("letter_spacing = 120\n");
    user.close();

    rv::test::MessageCapture capture;
    const text_engine::RenderOptions &config = rv::text::loadedEngineConfig();
    EXPECT_EQ(config.letter_spacing, 120);
    EXPECT_EQ(config.scrunch, 7);
    EXPECT_EQ(rv::text::defaultEngineFontFace(), "HersheySans1");
    EXPECT_EQ(config.word_spacing, 100);
    EXPECT_TRUE(capture.contains("Loaded user text-engine config:"));

    // An edit while the program runs waits for the next start.
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("letter_spacing = 80\n");
    user.close();
    rv::text::loadEngineConfig();
    EXPECT_EQ(rv::text::loadedEngineConfig().letter_spacing, 120);
}

TEST_F(EnginePathsTest, ABrokenSettingsFileIsLoggedAndChangesNothing)
{
    writeFile("res/strokefont_conf.toml", "letter_spacing = 90\n");
    resetBridge(scratch("res"));
    QFile user(rv::text::userConfigPath());
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    // The first line is valid by itself, the second an unclosed array. Nothing of the file is
    // taken over: scrunch stays at 15 instead of 3, and letter_spacing keeps the 90 of the
    // resource folder.
    user.write("scrunch = 3\nletter_spacing = [\n");
    user.close();

    rv::test::MessageCapture capture;
    EXPECT_EQ(rv::text::loadedEngineConfig().letter_spacing, 90);
    EXPECT_EQ(rv::text::loadedEngineConfig().scrunch, 15);
    EXPECT_TRUE(capture.contains("Failed to load user config: TOML parse error:"));
}

}  // namespace
