/*
 * Answers questions about styled text and cuts it at a word. Word numbers start at 0 and run on
 * across runs and paragraphs. contentFromWord finds the run that holds the wanted word, and
 * byteOffsetOfWord gives the byte where that run is cut.
 */
#include "text/TextContent.h"

#include <text_engine/WordBreaks.h>

#include <algorithm>

namespace rv::text {

bool contentHasUnderline(const TextContent &content)
{
    return std::ranges::any_of(content.paragraphs, [](const TextParagraph &paragraph) {
        return std::ranges::any_of(paragraph.runs, [](const TextRun &run) { return run.underline; });
    });
}

bool isTct2Blob(std::string_view bytes)
{
    return bytes.starts_with("TCT2");
}

int countContentWords(const TextContent &content)
{
    int count = 0;
    for (const TextParagraph &paragraph : content.paragraphs) {
        for (const TextRun &run : paragraph.runs)
            count += text_engine::countWords(run.text);
    }
    return count;
}

std::size_t byteOffsetOfWord(std::string_view text, int n)
{
    const std::vector<std::string> words = text_engine::splitWords(text);
    if (n <= 0) {
        if (words.empty())
            return 0;
        const std::size_t found = text.find(words.front());
        return found == std::string_view::npos ? 0 : found;
    }
    if (static_cast<std::size_t>(n) >= words.size())
        return text.size();

    std::size_t from = 0;
    for (int i = 0;; ++i) {
        // The search starts behind the previous word, so a short word isn't found inside an
        // earlier one: in "a banana an" word 2 is looked for from byte 8 and found at 9, not at 3.
        const std::size_t found = text.find(words[i], from);
        if (found == std::string_view::npos)
            return from;
        if (i == n)
            return found;
        from = found + words[i].size();
    }
}

TextContent contentFromWord(const TextContent &content, int n)
{
    if (n < 1)
        return content;

    TextContent result;
    result.fontFamily = content.fontFamily;
    result.fontSize = content.fontSize;
    int total = 0;
    for (std::size_t p = 0; p < content.paragraphs.size(); ++p) {
        const TextParagraph &paragraph = content.paragraphs[p];
        for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
            const TextRun &run = paragraph.runs[r];
            const int before = total;
            total += text_engine::countWords(run.text);
            // Word n lies in the first run that lifts the total above n. With runs of 3 and 4
            // words and n = 5, the second run has before = 3 and total = 7, and is cut at its own
            // word 2.
            if (total <= n)
                continue;

            TextParagraph first;
            first.alignment = paragraph.alignment;
            TextRun cut = run;
            cut.text = run.text.substr(byteOffsetOfWord(run.text, n - before));
            first.runs.push_back(std::move(cut));
            first.runs.insert(first.runs.end(), paragraph.runs.begin() + r + 1, paragraph.runs.end());
            result.paragraphs.push_back(std::move(first));
            result.paragraphs.insert(
                result.paragraphs.end(), content.paragraphs.begin() + p + 1, content.paragraphs.end());
            // Paragraph p becomes paragraph 0, so gap p, the one below it, becomes gap 0. The test
            // keeps begin() + p inside a gap list that is shorter than the paragraphs.
            if (p < content.gaps.size())
                result.gaps.assign(content.gaps.begin() + p, content.gaps.end());
            return result;
        }
    }
    return result;
}

}  // namespace rv::text
