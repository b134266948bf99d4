#include "MergeFieldScan.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

std::vector<std::string> replacementTexts(const MergeFieldScan &scan)
{
    std::vector<std::string> texts;
    for (const TextReplacement &replacement : scan.replacements)
        texts.push_back(replacement.text);
    return texts;
}

TEST(MergeFieldScanTest, FieldsBecomeCanonicalTokens)
{
    struct Case
    {
        const char *text;
        std::vector<std::string> replacements;
        std::vector<std::string> keys;
        int maxRowOffset;
    };
    const Case cases[] = {
        {"{{a}} {{nextrow}} {{a}}", {"{{a}}", "", "{{a++1}}"}, {"a"}, 1},
        {"{{a++2}} {{a++0}} {{A}}", {"{{a++2}}", "{{a}}", "{{a}}"}, {"a"}, 2},
        {"{{ [[Dear ]] First Name [[!]] }}", {"{{[[Dear ]]first name[[!]]}}"}, {"first name"}, 0},
        {"{{b}}{{a}}{{b}}", {"{{b}}", "{{a}}", "{{b}}"}, {"b", "a"}, 0},
        {"{{NextRow}}{{[[x]]NEXTROW++3}}{{a++-1}}", {"", "", "{{a++1}}"}, {"a"}, 1},
        {"{{a++-3}}", {"{{a}}"}, {"a"}, 0},
        {"a {{\\}} b", {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int rowCounter = 0;
        const MergeFieldScan scan = scanMergeFields(c.text, rowCounter, true);
        EXPECT_EQ(replacementTexts(scan), c.replacements);
        EXPECT_EQ(scan.keys, c.keys);
        EXPECT_EQ(scan.maxRowOffset, c.maxRowOffset);
        EXPECT_TRUE(scan.warnings.empty());
    }
}

TEST(MergeFieldScanTest, TheRowCounterRunsOnAndOffsetsStayInRange)
{
    int rowCounter = 2;
    const MergeFieldScan scan = scanMergeFields("{{a}}{{nextrow}}{{a++2147483647}}", rowCounter, true);
    EXPECT_EQ(rowCounter, 3);
    EXPECT_EQ(replacementTexts(scan), (std::vector<std::string> {"{{a++2}}", "", "{{a++2147483647}}"}));
    EXPECT_EQ(scan.maxRowOffset, std::numeric_limits<int>::max());
    EXPECT_EQ(scan.fields.at("{{a++2}}").rowOffset, 2);
}

TEST(MergeFieldScanTest, MalformedFieldsWarnWithTheBodyAsWrittenAndStay)
{
    int rowCounter = 0;
    const MergeFieldScan scan = scanMergeFields("{{}} {{ }} {{[[x]]}} {{ok}}", rowCounter, true);
    ASSERT_EQ(scan.warnings.size(), 3u);
    EXPECT_EQ(scan.warnings[0].code, 13);
    EXPECT_EQ(scan.warnings[0].message, "Malformed merge field: {{}}");
    EXPECT_EQ(scan.warnings[1].message, "Malformed merge field: {{ }}");
    EXPECT_EQ(scan.warnings[2].message, "Malformed merge field: {{[[x]]}}");
    EXPECT_EQ(replacementTexts(scan), std::vector<std::string> {"{{ok}}"});
}

TEST(MergeFieldScanTest, SignatureSlotsAreGlyphsOnlyWhenEnabled)
{
    int rowCounter = 0;
    const MergeFieldScan enabled = scanMergeFields("{{SIG}}{{sigalt++2}}{{[[p]]siginit}}", rowCounter, true);
    EXPECT_EQ(replacementTexts(enabled),
        (std::vector<std::string> {"\xE2\x88\x9E", "\xE2\x88\x9A", "\xE2\x88\xAB"}));
    ASSERT_EQ(enabled.slotUses.size(), 3u);
    EXPECT_EQ(enabled.slotUses[1].slot, &signatureSlots()[1]);
    EXPECT_EQ(enabled.slotUses[1].position, 7u);
    EXPECT_EQ(enabled.slotUses[1].length, 13u);
    EXPECT_TRUE(enabled.replacements[0].isSignatureGlyph);
    EXPECT_TRUE(enabled.keys.empty());
    EXPECT_TRUE(enabled.fields.empty());
    EXPECT_EQ(enabled.maxRowOffset, 0);

    const MergeFieldScan disabled = scanMergeFields("{{SIG}}{{sigalt++2}}", rowCounter, false);
    EXPECT_EQ(replacementTexts(disabled), (std::vector<std::string> {"{{sig}}", "{{sigalt++2}}"}));
    EXPECT_EQ(disabled.keys, (std::vector<std::string> {"sig", "sigalt"}));
    EXPECT_TRUE(disabled.slotUses.empty());
}

TEST(MergeFieldScanTest, TokenOccurrencesAreSortedAndTakenVerbatim)
{
    const std::map<std::string, std::string> values {{"{{a}}", "<A&>"}, {"{{b}}", "B\\rC"}, {"", "never"}};
    const std::vector<TextReplacement> occurrences = findTokenOccurrences("{{b}} {{a}}{{a}} {{c}}", values);
    ASSERT_EQ(occurrences.size(), 3u);
    EXPECT_EQ(occurrences[0].position, 0u);
    EXPECT_EQ(occurrences[0].text, "B\\rC");
    EXPECT_EQ(occurrences[1].position, 6u);
    EXPECT_EQ(occurrences[1].length, 5u);
    EXPECT_EQ(occurrences[1].text, "<A&>");
    EXPECT_EQ(occurrences[2].position, 11u);
    EXPECT_FALSE(occurrences[2].isSignatureGlyph);
}

}  // namespace
