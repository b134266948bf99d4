#pragma once

// Decides from a file's bytes, fed in chunks, whether it may hold an SVG
// font element, erring towards yes: "<font" followed by a blank, "/" or ">"
// outside comments, CDATA sections, processing instructions and markup
// declarations.

#include <cstddef>
#include <string>
#include <string_view>

namespace text_engine::detail {

class FontElementScanner
{
public:
    // False once decided, true while more input is wanted.
    bool feed(std::string_view bytes);
    // Scans with the end of input known; the answer.
    bool finish();

private:
    enum class State { Text, Comment, CData, ProcessingInstruction, Declaration };

    void scan();
    bool scanText();
    bool scanUntil(std::string_view terminator);
    bool scanDeclaration();
    void decide(bool answer);
    // Drops the buffer before `from` and sets the scan position there.
    void keepFrom(std::size_t from);
    void keepTail();

    std::string buffer_;
    std::size_t pos_ = 0;
    State state_ = State::Text;
    bool ended_ = false;
    bool decided_ = false;
    bool answer_ = false;
};

}  // namespace text_engine::detail
