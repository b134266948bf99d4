#pragma once

// Small builders and views of styled text for the content merge tests.

#include "text_engine/TextContent.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

inline text_engine::TextRun run(std::string text, std::optional<std::string> family = {})
{
    return {std::move(text), std::move(family), {}, false};
}

// Every run's text, paragraph after paragraph.
inline std::vector<std::string> runTexts(const text_engine::TextContent &content)
{
    std::vector<std::string> texts;
    for (const text_engine::TextParagraph &paragraph : content.paragraphs) {
        for (const text_engine::TextRun &r : paragraph.runs)
            texts.push_back(r.text);
    }
    return texts;
}
