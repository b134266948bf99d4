#include "text_engine/Document.h"
#include "Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace text_engine;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

class DocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "text-engine-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string &name) const { return (folder_ / name).string(); }

    std::string write(const std::string &name, const std::string &content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

    static std::string read(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path folder_;
};

// An svg root with `levels - 1` nested groups below it.
std::string nestedGroups(std::size_t levels)
{
    std::string text = "<svg>";
    for (std::size_t i = 1; i < levels; ++i)
        text += "<g>";
    for (std::size_t i = 1; i < levels; ++i)
        text += "</g>";
    return text + "</svg>";
}

bool isIdCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

TEST(Document, ParseErrorsCarryOffsetAndDescription)
{
    EXPECT_THAT([] { Document::parse(""); },
        ThrowsMessage<ParseError>(StrEq("SVG parse error at offset 0: No document element found")));
    EXPECT_THAT([] { Document::parse("<a><b></a>"); },
        ThrowsMessage<ParseError>(StartsWith("SVG parse error at offset ")));
    EXPECT_THAT([] { Document::parse("<a><b></a>"); },
        ThrowsMessage<ParseError>(testing::EndsWith(": Start-end tags mismatch")));
}

TEST(Document, SerialisesRawKeepingDeclarationAndWhitespace)
{
    EXPECT_EQ(Document::parse("<!DOCTYPE svg><!-- c --><svg><?pi x?>\n  <g/>\n</svg>\n").to_string(),
        "<?xml version=\"1.0\"?><svg>\n  <g/>\n</svg>");
    EXPECT_EQ(
        Document::parse("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg/>").to_string(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><svg/>");
    EXPECT_EQ(Document::parse("<svg a=\"x\ty\nz\">&amp;&#65;<![CDATA[<c>]]></svg>").to_string(),
        "<?xml version=\"1.0\"?><svg a=\"x y z\">&amp;A<![CDATA[<c>]]></svg>");
}

TEST(Document, CopiesAreDeepAndMovesLeaveNoRecord)
{
    Document original = Document::parse("<svg id='a'/>");
    Document copy = original;
    copy.root().set("id", "b");
    EXPECT_EQ(original.root().get("id"), "a");
    EXPECT_EQ(copy.root().get("id"), "b");

    copy = copy;
    EXPECT_EQ(copy.root().get("id"), "b");

    const Element handle = original.root();
    Document moved = std::move(original);
    EXPECT_EQ(original.to_string(), "");
    EXPECT_FALSE(original.is_valid());
    EXPECT_FALSE(original.root().is_valid());
    EXPECT_THAT([&] { original.generate_id(); },
        ThrowsMessage<Error>(StrEq("Cannot generate ID for invalid document")));
    EXPECT_EQ(handle.get("id"), "a");
    EXPECT_EQ(moved.root().get("id"), "a");

    const Document fromNothing = original;
    EXPECT_FALSE(fromNothing.is_valid());
    EXPECT_EQ(fromNothing.to_string(), "<?xml version=\"1.0\"?>");
    EXPECT_FALSE(Document().is_valid());
}

TEST(Document, IdsAreTenCharactersStartingWithALetter)
{
    const Document document;
    std::set<std::string> seen;
    std::string previous;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = document.generate_id();
        ASSERT_EQ(id.size(), 10u);
        EXPECT_TRUE((id[0] >= 'a' && id[0] <= 'z') || (id[0] >= 'A' && id[0] <= 'Z')) << id;
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), isIdCharacter)) << id;
        EXPECT_NE(id, previous);
        previous = id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Document, NestingDeeperThanTheLimitIsAParseError)
{
    EXPECT_NO_THROW(Document::parse(nestedGroups(kMaxElementDepth)));
    EXPECT_THAT([] { Document::parse(nestedGroups(kMaxElementDepth + 1)); },
        ThrowsMessage<ParseError>(StrEq("SVG parse error: element nesting is deeper than 512")));
    // Text inside the deepest element is not a further level.
    std::string withText = nestedGroups(kMaxElementDepth);
    withText.insert(withText.find("</g>"), "deep text");
    EXPECT_NO_THROW(Document::parse(withText));
}

TEST_F(DocumentFiles, LoadReportsFileAndParseErrors)
{
    const std::string missing = path("missing.svg");
    EXPECT_THAT(
        [&] { Document::load(missing); }, ThrowsMessage<FileError>(StrEq("Cannot open file: " + missing)));

    const std::string empty = write("empty.svg", "");
    EXPECT_THAT([&] { Document::load(empty); },
        ThrowsMessage<ParseError>(
            StrEq("In file " + empty + ": SVG parse error at offset 0: No document element found")));

    const std::string loaded = write("ok.svg", "<svg>\n<text>a</text></svg>");
    EXPECT_EQ(Document::load(loaded).root().first_child("text").text(), "a");
}

TEST_F(DocumentFiles, DeepDocumentsAreRefusedWithoutExhaustingTheStack)
{
    const std::string deep = write("deep.svg", nestedGroups(100000));
    EXPECT_THAT([&] { Document::load(deep); },
        ThrowsMessage<ParseError>(
            StrEq("In file " + deep + ": SVG parse error: element nesting is deeper than 512")));

    const std::string limit = write("limit.svg", nestedGroups(kMaxElementDepth));
    const Document document = Document::load(limit);
    EXPECT_EQ(document.find_elements("g").size(), kMaxElementDepth - 1);
}

TEST_F(DocumentFiles, SaveReplacesTheFileWhole)
{
    const std::string target = write("out.svg", "old content");
    Document::parse("<svg><g/></svg>").save(target);
    EXPECT_EQ(read(target), "<?xml version=\"1.0\"?><svg><g/></svg>");

    const std::string intoMissingFolder = path("no/such/folder.svg");
    EXPECT_THAT([&] { Document().save(intoMissingFolder); },
        ThrowsMessage<FileError>(StrEq("Cannot open for writing: " + intoMissingFolder)));

    Document moved = Document::parse("<svg/>");
    const Document taken = std::move(moved);
    EXPECT_THAT([&] { moved.save(target); }, ThrowsMessage<Error>(StrEq("Cannot save invalid document")));
    EXPECT_EQ(read(target), "<?xml version=\"1.0\"?><svg><g/></svg>");

    Document().save(target);
    EXPECT_EQ(read(target), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()),
                  std::filesystem::directory_iterator()),
        1);
}
