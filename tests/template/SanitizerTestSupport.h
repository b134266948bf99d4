#pragma once

// Parsing and printing markup for the sanitizer's tests.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace sanitizertest {

inline pugi::xml_node parseInto(pugi::xml_document &document, const std::string &text)
{
    const pugi::xml_parse_result parsed = document.load_string(text.c_str());
    EXPECT_TRUE(parsed) << parsed.description() << " in " << text;
    return document.document_element();
}

// Raw, as the sanitizer writes markup.
inline std::string printRaw(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

inline std::string readFixture(const std::string &name)
{
    std::ifstream in(std::string(RV_TEST_DATA_DIR) + "/sanitizer/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a cleaned copy of hostile.svg may no longer hold, whatever else the
// sanitizer made of it.
inline void expectNoHostileLeftovers(const std::string &markup)
{
    for (const char *gone : {"<script", "alert(", "foreignObject", "evil.example", "onload", "ONLOAD",
             "onclick", "xml:base", "DOCTYPE", "<animate", "<set ", "data:image", "re\\64", "<iframe",
             "<embed", "<object", "<audio", "<video", "<canvas", "<handler", "<listener"})
        EXPECT_EQ(markup.find(gone), std::string::npos) << gone << " in " << markup;
}

}  // namespace sanitizertest
