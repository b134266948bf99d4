// Seeds and the cache keys of renders, also under a decimal-comma locale.
#include "BridgeFixture.h"

#include "text/TextSeeds.h"

#include "rvtest/CommaLocale.h"

#include <set>

namespace {

TEST(RowSeed, KnownValues)
{
    struct Case
    {
        std::int32_t seed, row, expected;
    };
    for (const Case &c : {Case {1, 1, 2103022959}, Case {0, 0, 2065550767}, Case {12345, 7, 1071261166},
             Case {-1, 1, 309733571}}) {
        EXPECT_EQ(rv::text::rowSeed(c.seed, c.row), c.expected) << c.seed << ", " << c.row;
    }
}

TEST(NewRandomSeed, StaysWithinTheSeedRange)
{
    std::set<std::int32_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t seed = rv::text::newRandomSeed();
        ASSERT_GE(seed, 2);
        seen.insert(seed);
    }
    EXPECT_GT(seen.size(), 9900u);
}

// The key texts worked out by hand for a default request: the font as
// chosen, the path, spacings, overflow, break policy, defects on/off and the
// six amounts, enabled, signature scale and aspect with six decimals, the
// signature, signature fields allowed, and the extra text.
constexpr char kDefaultFingerprint[] = "26d4655f";  // "PlumoSpeculation||100|...|1|1.500000|0.000000||1|"
constexpr char kPage2Fingerprint[] = "896e49bb";  // the same with the extra "page-2"
// "PlumoSpeculation|0|3|1|1|0": merge off, row 3, strip on, service on, no mistakes.
constexpr std::uint32_t kRow3Key = 3582516534u;
constexpr std::uint32_t kRow3SignedKey = 764570727u;  // ... "|sig"

void expectKnownKeys()
{
    rv::text::TextRenderRequest request;
    EXPECT_EQ(rv::text::renderSettingsFingerprint(request), kDefaultFingerprint);
    EXPECT_EQ(rv::text::renderSettingsFingerprintWith(request, ""), kDefaultFingerprint);
    EXPECT_EQ(rv::text::renderSettingsFingerprintWith(request, "page-2"), kPage2Fingerprint);
    request.signatureScale = 1.5000001;
    EXPECT_EQ(rv::text::renderSettingsFingerprint(request), kDefaultFingerprint);

    EXPECT_EQ(rv::text::resolvedContentKey(request, 3, false), kRow3Key);
    request.signature = "M0 0L1 1";
    EXPECT_EQ(rv::text::resolvedContentKey(request, 3, true), kRow3SignedKey);
}

using FingerprintTest = BridgeTest;

TEST_F(FingerprintTest, KeyTextsAreExact)
{
    expectKnownKeys();
}

class CommaLocaleFingerprintTest : public CommaLocale
{
};

TEST_F(CommaLocaleFingerprintTest, KeyTextsDontFollowTheLocale)
{
    rv::text::resetForTests(std::nullopt);
    expectKnownKeys();
    rv::text::resetForTests(std::nullopt);
}

TEST_F(FingerprintTest, WhatTakesPartInTheKeys)
{
    rv::text::TextRenderRequest base;
    base.fontSelection = "HersheySans1";

    rv::text::TextRenderRequest reseeded = base;
    reseeded.seed = 99;
    reseeded.csvPath = "/data/other.csv";
    reseeded.rowStart = 4;
    EXPECT_EQ(rv::text::renderSettingsFingerprint(reseeded), rv::text::renderSettingsFingerprint(base));

    rv::text::TextRenderRequest wider = base;
    wider.letterSpacing = 101;
    EXPECT_NE(rv::text::renderSettingsFingerprint(wider), rv::text::renderSettingsFingerprint(base));

    rv::text::TextRenderRequest unnamed;
    unnamed.fontSelection = "";
    rv::text::TextRenderRequest plumo;
    plumo.fontSelection = "PlumoSpeculation";
    EXPECT_EQ(rv::text::resolvedContentKey(unnamed, 1, false), rv::text::resolvedContentKey(plumo, 1, false));
    EXPECT_NE(rv::text::resolvedContentKey(base, 1, false), rv::text::resolvedContentKey(plumo, 1, false));
    EXPECT_NE(rv::text::resolvedContentKey(plumo, 2, false), rv::text::resolvedContentKey(plumo, 1, false));
    // "|sig" only with a signature to put there.
    EXPECT_EQ(rv::text::resolvedContentKey(plumo, 1, true), rv::text::resolvedContentKey(plumo, 1, false));
}

TEST_F(FingerprintTest, FontSetupFollowsTheUsableFontFolders)
{
    writeFont("extra/Gamma.svg", "Gamma");
    rv::text::TextRenderRequest request;
    const std::uint32_t plain = rv::text::fontSetupHash(request);

    request.additionalFontsPath = scratch("missing").toStdString();
    EXPECT_EQ(rv::text::fontSetupHash(request), plain);
    request.additionalFontsPath = scratch("extra").toStdString();
    const std::uint32_t withExtra = rv::text::fontSetupHash(request);
    EXPECT_NE(withExtra, plain);

    request.signature = "M0 0L1 1";
    EXPECT_NE(rv::text::fontSetupHash(request), withExtra);
    request.signature.clear();
    request.signatureFieldsAllowed = false;
    EXPECT_NE(rv::text::fontSetupHash(request), withExtra);
}

}  // namespace
