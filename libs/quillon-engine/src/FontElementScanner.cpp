/*
 * Searches raw bytes for a font start tag with a small state machine, so a file without one can be
 * passed over before it is parsed in full. feed() appends to buffer_ and runs scan(), which
 * repeats the step for the current state until a step needs more input or the answer is decided.
 * finish() scans once more with ended_ set, so no step waits any longer. The steps share buffer_
 * and pos_ and drop bytes they are done with, keeping what a token cut between two chunks needs.
 */
#include "FontElementScanner.h"

#include "text_engine/FontRegistry.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace text_engine::detail {

namespace {

// A token may be split between two chunks; this many bytes cover the longest.
constexpr std::size_t kKeptTail = 8;
// A declaration still open after this many bytes is taken as a possible font.
constexpr std::size_t kMaxPendingDeclaration = 1048576;

constexpr bool endsFontName(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

}  // namespace

bool FontElementScanner::feed(std::string_view bytes)
{
    if (decided_)
        return false;
    buffer_.append(bytes);
    scan();
    return !decided_;
}

bool FontElementScanner::finish()
{
    if (!decided_) {
        ended_ = true;
        scan();
    }
    return answer_;
}

void FontElementScanner::decide(bool answer)
{
    decided_ = true;
    answer_ = answer;
}

void FontElementScanner::keepFrom(std::size_t from)
{
    buffer_.erase(0, from);
    pos_ = 0;
}

void FontElementScanner::keepTail()
{
    // Never reaches back before pos_, because consumed bytes must not match again: the dashes that
    // open a comment would otherwise double as the dashes that close it.
    keepFrom(std::max(pos_, buffer_.size() > kKeptTail ? buffer_.size() - kKeptTail : 0));
}

void FontElementScanner::scan()
{
    bool goOn = true;
    while (goOn && !decided_) {
        switch (state_) {
        case State::Text:
            goOn = scanText();
            break;
        case State::Comment:
            goOn = scanUntil("-->");
            break;
        case State::CData:
            goOn = scanUntil("]]>");
            break;
        case State::ProcessingInstruction:
            goOn = scanUntil("?>");
            break;
        case State::Declaration:
            goOn = scanDeclaration();
            break;
        }
    }
}

bool FontElementScanner::scanText()
{
    const std::size_t font = buffer_.find("<font", pos_);
    const std::size_t bang = buffer_.find("<!", pos_);
    const std::size_t question = buffer_.find("<?", pos_);
    // The earliest opener wins, since a "<font" inside a comment or CDATA section has to be
    // skipped along with it. npos is the largest size_t, so an absent opener loses to one that was
    // found.
    const std::size_t first = std::min({font, bang, question});
    if (first == std::string::npos) {
        if (ended_)
            decide(false);
        else
            keepTail();
        return false;
    }
    if (first == question) {
        state_ = State::ProcessingInstruction;
        pos_ = question + 2;
        return true;
    }
    if (first == bang) {
        const std::string_view rest = std::string_view(buffer_).substr(bang);
        // "<![CDATA[" is nine bytes long, so with fewer the kind of construct may still be open
        // and the choice waits for the next chunk.
        if (rest.size() < 9 && !ended_) {
            keepFrom(bang);
            return false;
        }
        if (rest.starts_with("<!--")) {
            state_ = State::Comment;
            pos_ = bang + 4;
        } else if (rest.starts_with("<![CDATA[")) {
            state_ = State::CData;
            pos_ = bang + 9;
        } else {
            state_ = State::Declaration;
            keepFrom(bang);
        }
        return true;
    }
    const std::size_t after = font + 5;
    if (after >= buffer_.size()) {
        if (ended_)
            decide(true);
        else
            keepFrom(font);
        return false;
    }
    if (endsFontName(buffer_[after])) {
        decide(true);
        return false;
    }
    pos_ = after;
    return true;
}

bool FontElementScanner::scanUntil(std::string_view terminator)
{
    const std::size_t end = buffer_.find(terminator, pos_);
    if (end == std::string::npos) {
        // Input that ends inside an unclosed construct is answered with yes, which leaves the
        // verdict to a full parse.
        if (ended_)
            decide(true);
        else
            keepTail();
        return false;
    }
    state_ = State::Text;
    pos_ = end + terminator.size();
    return true;
}

// The declaration starts at the buffer's start and is scanned whole each pass.
bool FontElementScanner::scanDeclaration()
{
    const std::string_view text = buffer_;
    const auto skipPast = [&text](std::size_t from, std::string_view terminator) {
        const std::size_t end = text.find(terminator, from);
        return end == std::string_view::npos ? end : end + terminator.size();
    };
    // Index 2 lies just behind the opening "<!". For a DOCTYPE holding one ENTITY whose quoted
    // value is ">", the inner "<!" raises depth to 1, the quoted ">" is jumped over, the next ">"
    // lowers depth to 0 and the last one ends the declaration.
    std::size_t i = 2;
    int depth = 0;
    bool undecided = false;
    while (!undecided) {
        if (i >= text.size()) {
            undecided = true;
            break;
        }
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, i + 1);
            i = close == std::string_view::npos ? close : close + 1;
        } else if (rest.starts_with("<?")) {
            i = skipPast(i + 2, "?>");
        } else if (rest.starts_with("<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (rest.starts_with("<![")) {
            // Sections nest: every inner "<![" needs its own "]]>".
            int sections = 1;
            std::size_t j = i + 3;
            while (sections > 0 && j < text.size()) {
                if (text.substr(j).starts_with("<![")) {
                    ++sections;
                    j += 3;
                } else if (text.substr(j).starts_with("]]>")) {
                    --sections;
                    j += 3;
                } else {
                    ++j;
                }
            }
            i = sections == 0 ? j : std::string_view::npos;
        } else if (rest.starts_with("<!") && rest.size() > 2) {
            ++depth;
            i += 2;
        } else if (c == '>') {
            if (depth == 0) {
                state_ = State::Text;
                pos_ = i + 1;
                return true;
            }
            --depth;
            ++i;
        } else if (c == '<') {
            // Either an opener cut off at the buffer's end or a "<" that fits none of the cases
            // above; the next pass starts again at index 2 with more bytes.
            undecided = true;
        } else {
            ++i;
        }
        if (i == std::string_view::npos)
            undecided = true;
    }
    if (ended_ || text.size() > kMaxPendingDeclaration)
        decide(true);
    return false;
}

}  // namespace text_engine::detail

namespace text_engine {

bool fileMayHoldFont(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened counts as a possible font.
    if (!file)
        return true;
    detail::FontElementScanner scanner;
    std::vector<char> chunk(65536);
    // The last read usually comes up short and fails the stream, yet gcount() still counts its
    // bytes, so they are fed before the loop ends.
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(file.gcount());
        if (count > 0 && !scanner.feed(std::string_view(chunk.data(), count)))
            return scanner.finish();
    }
    return scanner.finish();
}

}  // namespace text_engine
