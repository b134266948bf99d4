// Font selection: the unavailable-font record behind the Font blocking
// error, fonts named from outside, and the additional font location.
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "document/FontSelection.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::document::svgConverter;

namespace {

// Each test starts with no additional font location and an empty selection, which counts as
// available.
class FontSelectionTest : public TextDocumentFixture
{
protected:
    void SetUp() override
    {
        TextDocumentFixture::SetUp();
        settings.setTextAdditionalFontsPath(QString());
        settings.setTextFontSelection(QString());
        // The explicit call puts the record in a known state with the plain Selection origin,
        // whatever the settings held before.
        converter.validateFontSelection(svgConverter::Selection);
    }
    // Counts the captured lines that contain the phrase, so a test can tell a repeated report from
    // a single one.
    int missingLogLines(const rv::test::MessageCapture &log) const
    {
        return log.lines().filter("Selected font is not available:").size();
    }
    // The first name listed without an additional location; value(0) gives an empty string instead
    // of failing when the list is empty.
    QString builtinFont() { return converter.getAvailableFontNames().value(0); }
};

TEST_F(FontSelectionTest, SelectionChangesValidateAndBlockUntilAFontExists)
{
    EXPECT_FALSE(converter.fontSelectionUnavailable());  // empty selection
    EXPECT_EQ(converter.getDefaultFontFace(), "PlumoSpeculation");

    QSignalSpy blocking(&converter, &svgConverter::blockingErrorChanged);
    rv::test::MessageCapture log;
    settings.setTextFontSelection("No Such Font");
    converter.validateFontSelection(svgConverter::Selection);
    EXPECT_TRUE(converter.fontSelectionUnavailable());
    EXPECT_EQ(converter.blockingErrorMessage(), "Font not available: No Such Font");
    EXPECT_FALSE(converter.canGenerate());
    // Setting the font validates by itself, as the change back to a built-in font below shows. The
    // explicit check then finds the same state, so the two together give one signal and one log
    // line.
    EXPECT_EQ(blocking.count(), 1);
    EXPECT_EQ(missingLogLines(log), 1);

    settings.setTextFontSelection(builtinFont());
    EXPECT_FALSE(converter.fontSelectionUnavailable());
    // Recovery is announced as well, since the blocking message goes away, but it adds no line to
    // the log.
    EXPECT_EQ(blocking.count(), 2);
    EXPECT_EQ(missingLogLines(log), 1);

    // An existing font file counts as available.
    const QString file = QDir(rv::text::builtinFontsDir()).filePath("EMSAllure.svg");
    ASSERT_TRUE(QFile::exists(file));
    settings.setTextFontSelection(file);
    EXPECT_FALSE(converter.fontSelectionUnavailable());
}

TEST_F(FontSelectionTest, ProjectAndRequestFontsKeepTheirOrigin)
{
    settings.setTextFontSelection("Lost Project Face");
    // The setter has validated with the ordinary origin already; this second call records that the
    // name came from a project, which changes the wording of the message.
    converter.validateFontSelection(svgConverter::Project);
    EXPECT_EQ(converter.blockingErrorMessage(), "Project font not available: Lost Project Face");
    // Both signals are emitted by hand to set off another validation. Neither is a new choice of
    // font, so the recorded origin must stay Project.
    emit converter.fontListUpdated();
    emit settings.textAdditionalFontsPathChanged(QString());
    EXPECT_EQ(converter.blockingErrorMessage(), "Project font not available: Lost Project Face");

    settings.setTextFontSelection("Another Lost Face");
    // A new name set through the settings is a choice of the user's, so the origin falls back from
    // Project to the plain wording.
    EXPECT_EQ(converter.blockingErrorMessage(), "Font not available: Another Lost Face");

    QSignalSpy blocking(&converter, &svgConverter::blockingErrorChanged);
    converter.applyRequestedFont("Wished Face");
    EXPECT_EQ(settings.textFontSelection(), "Wished Face");
    EXPECT_EQ(converter.blockingErrorMessage(), "Requested font not installed: Wished Face");
    // Had the settings signal validated too, the message would have changed twice: first to "Font
    // not available: Wished Face", then to the requested wording.
    EXPECT_EQ(blocking.count(), 1);  // the settings signal did not validate on its own
}

TEST_F(FontSelectionTest, RequestedNamesWithPathSeparatorsAreNeitherStoredNorLoaded)
{
    // A usable font is selected first, so that a refused name can be seen to leave the setting
    // untouched.
    settings.setTextFontSelection(builtinFont());
    // An existing file would count as an available font if it were stored.
    ASSERT_TRUE(QFile::exists("/etc/hostname"));
    // One name has forward slashes and the other backslashes, since either kind could lead out of
    // the font list to a file.
    for (const QString &name : {QStringLiteral("/etc/hostname"), QStringLiteral("..\\fonts\\x.svg")}) {
        SCOPED_TRACE(name.toStdString());
        converter.applyRequestedFont(name);
        EXPECT_EQ(settings.textFontSelection(), builtinFont());
        // The refused name is still reported, although the stored selection is an available font:
        // the record follows the request here, not the setting.
        EXPECT_EQ(converter.blockingErrorMessage(), "Requested font not installed: " + name);
    }
}

TEST_F(FontSelectionTest, RemovingTheAdditionalLocationReplacesOnlyItsFont)
{
    // A built-in face copied under another file name gives a valid font that comes from the
    // additional location.
    QTemporaryDir extra;
    ASSERT_TRUE(QFile::copy(
        QDir(rv::text::builtinFontsDir()).filePath("EMSAllure.svg"), extra.filePath("Zephyrline.svg")));
    settings.setTextAdditionalFontsPath(extra.path());
    converter.refreshFontList(extra.path());
    QString additional;
    // The list mixes built-in and additional names, so the one to select is found by asking the
    // controller and not assumed from the file name.
    for (const QString &name : converter.getAvailableFontNames(extra.path()))
        if (converter.isAdditionalFont(name))
            additional = name;
    ASSERT_FALSE(additional.isEmpty());

    settings.setTextFontSelection(additional);
    EXPECT_FALSE(converter.fontSelectionUnavailable());
    QSignalSpy updated(&converter, &svgConverter::fontListUpdated);
    // One call empties the path, moves the selection to the first built-in name, returns that name
    // and announces the list once.
    const QString after = converter.clearAdditionalFonts();
    EXPECT_EQ(after, converter.getAvailableFontNames().value(0));
    EXPECT_EQ(settings.textFontSelection(), after);
    EXPECT_TRUE(settings.textAdditionalFontsPath().isEmpty());
    EXPECT_EQ(updated.count(), 1);
    EXPECT_FALSE(converter.fontSelectionUnavailable());

    // A built-in selection stays.
    settings.setTextFontSelection(converter.getAvailableFontNames().value(1));
    // The second built-in name is used because the fallback is the first: a needless replacement
    // would show as a changed name.
    EXPECT_EQ(converter.clearAdditionalFonts(), converter.getAvailableFontNames().value(1));
}

TEST_F(FontSelectionTest, TextInAMissingFontOpensEmptyAndBlocksGeneration)
{
    settings.setTextFontSelection("No Such Font");
    QSignalSpy errors(&converter, &svgConverter::loadError);
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Hello")));
    EXPECT_EQ(errors.count(), 0);
    // The load itself succeeds and emits no error; the missing face shows as a page without
    // strokes and as the blocking message.
    EXPECT_FALSE(converter.hasPlottableContent());
    EXPECT_EQ(converter.blockingErrorMessage(), "Font not available: No Such Font");
    EXPECT_FALSE(converter.canGenerate());

    settings.setTextFontSelection(builtinFont());
    // The document isn't loaded again: choosing an available font is enough to lift the block and
    // fill the page.
    EXPECT_TRUE(converter.canGenerate());
}

TEST_F(FontSelectionTest, StaleFontListIsAnnouncedByTheNextTextRender)
{
    // The list is marked before the spy is attached, so the one signal counted belongs to the text
    // render, which also clears the mark.
    converter.markFontListStale();
    QSignalSpy updated(&converter, &svgConverter::fontListUpdated);
    ASSERT_TRUE(converter.loadDocument(write("note.txt", "Hello")));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_FALSE(converter.fonts().listStale());
}

}  // namespace
