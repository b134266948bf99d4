// A render request made from the settings snapshot.
#include "text/TextRenderRequest.h"

#include "settings/TextRenderSettings.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Fills a settings snapshot with values chosen to be recognised, converts it once and compares the
// request field by field. Several fields change their name on the way, so the pairs below also
// record which setting feeds which request field.
TEST(TextRenderRequest, FilledFromTheSettingsSnapshot)
{
    rv::settings::TextRenderSettings settings;
    // A request is enabled unless told otherwise, so only false proves that the value was copied.
    settings.enabled = false;
    settings.fontSelection = "Hershey Script 1-stroke";
    settings.additionalFontsPath = "/fonts";
    settings.letterSpacing = 90;
    settings.wordSpacing = 110;
    settings.overflow = 4;
    settings.breakPolicy = 1;
    settings.defectsEnabled = true;
    // The six defect amounts run from 1 to 6, so two that were swapped would show in the array
    // comparison below.
    settings.defectLeading = 1;
    settings.defectBaseline = 2;
    settings.defectIndent = 3;
    settings.defectKerning = 4;
    settings.defectLetterSize = 5;
    settings.defectScrunch = 6;
    settings.randomSeed = 4242;
    settings.flowStartWord = 17;
    settings.dataMergeEnabled = true;
    settings.previewMerge = true;
    settings.csvFilePath = "/data/people.csv";
    settings.dataRowStart = 3;
    settings.dataRowEnd = 9;
    // Differs from the expected page 1, so a row number copied into the page would be noticed.
    settings.mergeRowNumber = 7;
    settings.csvPreviewCardOpen = true;
    // Arrives in the request as csvPreviewMargin.
    settings.csvPreflightWindow = 10;
    settings.stripWhitespace = false;
    settings.renderMode = 1;
    // The pair holds whether there are fields and how many rows a page takes. Its presence alone
    // turns on useCachedMergeFacts.
    settings.cachedMergeFacts = std::pair {true, 3};
    settings.signatureData = "M0 0L1 1";
    settings.signatureAspect = 2.5;
    settings.signatureScale = 0.75;
    // Arrives as signatureFieldsAllowed, which is true in a fresh request; false therefore shows
    // the copy.
    settings.signatureEnabled = false;

    const rv::text::TextRenderRequest r = rv::text::textRenderRequestFrom(settings);
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.fontSelection, "Hershey Script 1-stroke");
    EXPECT_EQ(r.additionalFontsPath, "/fonts");
    EXPECT_EQ(r.letterSpacing, 90);
    EXPECT_EQ(r.wordSpacing, 110);
    EXPECT_EQ(r.overflow, 4);
    EXPECT_EQ(r.breakPolicy, 1);
    EXPECT_TRUE(r.defectsEnabled);
    EXPECT_EQ((std::array {r.defectLeading, r.defectBaseline, r.defectIndent, r.defectKerning,
                  r.defectLetterSize, r.defectScrunch}),
        (std::array {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.seed, 4242);
    EXPECT_EQ(r.flowStartWord, 17);
    EXPECT_TRUE(r.dataMergeEnabled);
    EXPECT_TRUE(r.previewMerge);
    EXPECT_EQ(r.csvPath, "/data/people.csv");
    EXPECT_EQ(r.rowStart, 3);
    EXPECT_EQ(r.rowEnd, 9);
    // A row number is not a page: the caller sets the page.
    EXPECT_EQ(r.previewPage, 1);
    EXPECT_TRUE(r.csvPreviewCardOpen);
    EXPECT_EQ(r.csvPreviewMargin, 10);
    EXPECT_FALSE(r.stripWhitespace);
    EXPECT_EQ(r.renderMode, 1);
    EXPECT_TRUE(r.useCachedMergeFacts);
    EXPECT_TRUE(r.cachedHasFields);
    EXPECT_EQ(r.cachedRowsPerPage, 3);
    EXPECT_EQ(r.signature, "M0 0L1 1");
    // Both 2.5 and 0.75 are exact in binary, so plain equality is enough.
    EXPECT_EQ(r.signatureAspect, 2.5);
    EXPECT_EQ(r.signatureScale, 0.75);
    EXPECT_FALSE(r.signatureFieldsAllowed);

    // Without the pair the flag must drop, or a render would trust page figures that nobody worked
    // out.
    settings.cachedMergeFacts.reset();
    EXPECT_FALSE(rv::text::textRenderRequestFrom(settings).useCachedMergeFacts);
}

}  // namespace
