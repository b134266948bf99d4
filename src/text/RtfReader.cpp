/*
 * Reads RTF in two passes over the same bytes: the first collects the font table and default font,
 * the second feeds tokens to an interpreter that builds paragraphs. The tokenizer knows only
 * syntax; group nesting, skipping and formatting belong to its consumers. In the interpreter, text
 * gathers in a buffer under the current formatting, emit turns the buffer into a run, and
 * endParagraph closes the runs into a paragraph. So the buffer has to be emitted before font, size
 * or underline changes, or earlier text would take the new formatting.
 */
#include "text/RtfReader.h"

#include "base/Hex.h"
#include "text/ParagraphSpacing.h"

#include <text_engine/Utf8Text.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv::text {

namespace {

struct Token
{
    enum Kind { GroupOpen, GroupClose, ControlWord, HexEscape, Text };
    Kind kind;
    // Hex escapes carry their two digits here, control words their name without the backslash.
    std::string_view text;  // a view into the document, or a literal
    long long parameter = 0;
    bool hasParameter = false;
};

bool isRtfWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

void checkHeader(std::string_view bytes)
{
    std::size_t i = 0;
    const auto skipWhiteSpace = [&] {
        while (i < bytes.size() && isRtfWhiteSpace(bytes[i]))
            ++i;
    };
    skipWhiteSpace();
    if (i >= bytes.size() || bytes[i] != '{')
        throw RtfParseError("Cannot parse RTF file: missing header");
    ++i;
    skipWhiteSpace();
    // Only the prefix is compared, so any version number after \rtf is accepted. A short document
    // gives a shorter piece here, which simply fails to match.
    if (bytes.substr(i, 4) != "\\rtf")
        throw RtfParseError("Cannot parse RTF file: missing header");
}

// Parameters are bounded so that outside digits can't overflow; no value
// the reader uses comes near the bound.
constexpr long long kParameterBound = 10'000'000'000LL;

// Tokens one at a time, so a large document is never held twice over.
class Tokenizer
{
public:
    explicit Tokenizer(std::string_view bytes)
        : m_bytes(bytes)
    { }

    std::optional<Token> next()
    {
        // Each pass of the loop moves m_pos forward, also when an escape yields no token, so the
        // loop ends on any input.
        const std::size_t n = m_bytes.size();
        while (m_pos < n) {
            const char c = m_bytes[m_pos];
            // Bare line breaks in RTF source are only layout; a paragraph needs \par or a
            // backslash before the line break.
            if (c == '\r' || c == '\n') {
                ++m_pos;
            } else if (c == '{' || c == '}') {
                ++m_pos;
                return Token {c == '{' ? Token::GroupOpen : Token::GroupClose, m_bytes.substr(m_pos - 1, 1)};
            } else if (c != '\\') {
                // Text stops at a line break too, so one stretch of prose may arrive as several
                // Text tokens; consumers must append, not assign.
                const std::size_t end = std::min(m_bytes.find_first_of("\\{}\r\n", m_pos), n);
                const std::size_t start = std::exchange(m_pos, end);
                return Token {Token::Text, m_bytes.substr(start, end - start)};
            } else if (auto token = escape()) {
                return token;
            }
        }
        return std::nullopt;
    }

private:
    // At a backslash; dropped escapes give nothing.
    std::optional<Token> escape()
    {
        const std::size_t n = m_bytes.size();
        // A lone backslash at the end of the document is dropped.
        if (m_pos + 1 >= n) {
            m_pos = n;
            return std::nullopt;
        }
        const char next = m_bytes[m_pos + 1];
        if (next == '\\' || next == '{' || next == '}') {
            m_pos += 2;
            return Token {Token::Text, m_bytes.substr(m_pos - 1, 1)};
        }
        if (next == '\'') {
            // Fewer than two characters are left after the quote: only the \' is dropped, and what
            // remains is read as text.
            if (m_pos + 3 >= n) {
                m_pos += 2;
                return std::nullopt;
            }
            // For \'e9 the position moves past all four characters and the token holds "e9". The
            // digits are not checked here.
            m_pos += 4;
            return Token {Token::HexEscape, m_bytes.substr(m_pos - 2, 2)};
        }
        if (isLetter(next))
            return controlWord();
        m_pos += 2;
        if (next == '\r' || next == '\n') {
            // Takes the second half of a CR LF pair, which would otherwise be harmless layout but
            // belongs to this one break.
            if (m_pos < n && (m_bytes[m_pos] == '\r' || m_bytes[m_pos] == '\n'))
                ++m_pos;
            return Token {Token::ControlWord, "par"};
        }
        if (next == '*')
            return Token {Token::ControlWord, "*"};
        // Other escaped symbols, such as \~ or \-, vanish together with their backslash.
        return std::nullopt;
    }

    Token controlWord()
    {
        const std::size_t n = m_bytes.size();
        // Traced on "\fs24 Hi": the letters give "fs", the digits give 24, the one space is
        // swallowed, and the next token is the text "Hi".
        std::size_t j = m_pos + 1;
        while (j < n && isLetter(m_bytes[j]))
            ++j;
        Token word {Token::ControlWord, m_bytes.substr(m_pos + 1, j - m_pos - 1)};
        const bool negative = j < n && m_bytes[j] == '-';
        if (negative)
            ++j;
        while (j < n && isDigit(m_bytes[j])) {
            // The value is capped after every digit, so the next multiplication starts from at
            // most the bound and stays far inside 64 bits.
            word.parameter = std::min(kParameterBound, word.parameter * 10 + (m_bytes[j] - '0'));
            word.hasParameter = true;
            ++j;
        }
        if (negative)
            word.parameter = -word.parameter;
        // One space after a control word is its delimiter, not text. A second space is kept as
        // text.
        if (j < n && m_bytes[j] == ' ')
            ++j;
        m_pos = j;
        return word;
    }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

struct FontTable
{
    std::map<long long, std::string> names;
    long long defaultFont = 0;
};

// Handles both layouts of the table: each font in its own group, as in {\fonttbl{\f0 Arial;}}, or
// fonts listed directly in the table's group, as in {\fonttbl\f0 Arial;}. Returns at the table's
// closing brace, so the rest of the document isn't scanned; without a table it runs to the end and
// names stay empty.
FontTable readFontTable(std::string_view bytes)
{
    FontTable table;
    bool inTable = false;
    int depth = 0;
    bool entryOpen = false;
    // The group level at which the entry began. Only text at this level belongs to the name, which
    // keeps nested groups, such as one with an alternative name, out of it.
    int entryDepth = 0;
    // -1 until an \f word gives the number; an entry without one is not stored.
    long long entryNumber = -1;
    std::string entryName;

    const auto openEntry = [&](int atDepth, long long number) {
        entryOpen = true;
        entryDepth = atDepth;
        entryNumber = number;
        entryName.clear();
    };
    const auto closeEntry = [&] {
        // Makes a second close harmless: the semicolon usually ends the entry before the closing
        // brace or the next \f does.
        if (!entryOpen)
            return;
        entryOpen = false;
        const std::size_t first = entryName.find_first_not_of(' ');
        const std::string name = first == std::string::npos
            ? std::string()
            : entryName.substr(first, entryName.find_last_not_of(' ') - first + 1);
        // An empty name is not stored, so runs in that font get no family. A repeated number takes
        // the later name.
        if (!name.empty() && entryNumber >= 0)
            table.names[entryNumber] = name;
    };

    Tokenizer tokenizer(bytes);
    while (const std::optional<Token> next = tokenizer.next()) {
        const Token &token = *next;
        if (token.kind == Token::ControlWord && token.text == "deff" && token.hasParameter)
            table.defaultFont = token.parameter;
        if (!inTable) {
            if (token.kind == Token::ControlWord && token.text == "fonttbl") {
                inTable = true;
                // The brace that opened the table was read before the word itself, so counting
                // starts inside that group.
                depth = 1;
            }
            continue;
        }
        const bool entryHere = entryOpen && entryDepth == depth;
        switch (token.kind) {
        case Token::GroupOpen:
            ++depth;
            // A group inside an open entry of the flat layout is part of that entry and must not
            // start another.
            if (depth == 2 && !(entryOpen && entryDepth == 1))
                openEntry(2, -1);
            break;
        case Token::GroupClose:
            if (entryHere)
                closeEntry();
            if (--depth == 0)
                return table;
            break;
        case Token::ControlWord:
            if (token.text != "f" || !token.hasParameter)
                break;
            // In the flat layout a new \f also ends the entry before it, even when its semicolon
            // is missing.
            if (depth == 1) {
                closeEntry();
                openEntry(1, token.parameter);
            } else if (entryHere) {
                entryNumber = token.parameter;
            }
            break;
        case Token::Text:
            if (entryHere) {
                const std::size_t semicolon = token.text.find(';');
                // Without a semicolon the length is npos and the whole token is appended.
                entryName += token.text.substr(0, semicolon);
                if (semicolon != std::string::npos)
                    closeEntry();
            }
            break;
        case Token::HexEscape:
            break;
        }
    }
    return table;
}

char32_t windows1252(unsigned char byte)
{
    // 0x80-0x9F; the five unassigned positions stand for themselves.
    static constexpr std::array<char32_t, 32> kHigh
        = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
            0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    // Outside that range the byte equals its code point, for example 0xE9 gives U+00E9.
    return byte;
}

// Either case; any other character counts as 0.
int hexDigit(char c)
{
    return std::max(0, rv::base::hexDigitValue(static_cast<unsigned char>(c)));
}

// Unicode's stand-in for an object embedded in text.
constexpr char32_t kObjectReplacement = 0xFFFC;

// Names groups whose content is not body text. The font table is here because the first pass has
// already read it.
bool isDestinationToSkip(std::string_view word)
{
    static const char *const kSkipped[]
        = {"colortbl", "stylesheet", "info", "fonttbl", "pict", "object", "fldinst", "datafield", "header",
            "footer", "headerl", "headerr", "headerf", "footerl", "footerr", "footerf"};
    for (const char *skipped : kSkipped) {
        if (word == skipped)
            return true;
    }
    return false;
}

// What a group saves at its opening brace and gives back at its closing one. Since skip is part of
// it, a skipped group ends by itself when its state is popped.
struct Formatting
{
    long long font = 0;
    // Unset until the first \fs, so that runs before it carry no size.
    std::optional<double> size;
    bool underline = false;
    std::optional<std::string> alignment;
    std::optional<double> spaceBefore;
    std::optional<double> spaceAfter;
    bool skip = false;
    long long fallbackCount = 1;
};

class Interpreter
{
public:
    // Keeps a reference to the table, which must outlive the interpreter.
    explicit Interpreter(const FontTable &table)
        : m_table(table)
    {
        m_state.font = table.defaultFont;
        if (const auto it = table.names.find(table.defaultFont); it != table.names.end())
            m_content.fontFamily = it->second;
    }

    void token(const Token &token)
    {
        switch (token.kind) {
        case Token::GroupOpen:
            m_groups.push_back(m_state);
            break;
        case Token::GroupClose:
            groupClose();
            break;
        case Token::Text:
            text(token.text);
            break;
        case Token::HexEscape:
            hexEscape(token.text);
            break;
        case Token::ControlWord:
            controlWord(token);
            break;
        }
    }

    TextContent finish()
    {
        // A last paragraph without a closing \par is still kept, while a document that ends in
        // \par gets no extra empty one. The content is moved out, so this can be called only once.
        emit();
        if (!m_paragraph.runs.empty())
            endParagraph();
        // The gaps are worked out last because they need the spacing of every paragraph and the
        // content's font size.
        m_content.gaps = paragraphGaps(m_spacing, m_content.fontSize.value_or(12.0));
        return std::move(m_content);
    }

private:
    void groupClose()
    {
        // A closing brace with no open group is ignored.
        if (m_groups.empty())
            return;
        // Alignment and spacing belong to the whole paragraph, not to the group. In {\qc
        // Title}\par the group ends before the paragraph does, and a plain restore would lose the
        // centring. If the paragraph ended inside the group, the outer values come back.
        const bool paragraphStarted = !m_paragraph.runs.empty() || !m_buffer.empty();
        Formatting restored = m_groups.back();
        m_groups.pop_back();
        if (paragraphStarted) {
            restored.alignment = m_state.alignment;
            restored.spaceBefore = m_state.spaceBefore;
            restored.spaceAfter = m_state.spaceAfter;
        }
        // Text of the group keeps the group's formatting.
        if (!m_state.skip
            && (restored.font != m_state.font || restored.size != m_state.size
                || restored.underline != m_state.underline))
            emit();
        m_state = restored;
    }

    void text(std::string_view text)
    {
        if (m_pendingSkip > 0) {
            const auto dropped = static_cast<std::size_t>(std::min<long long>(m_pendingSkip, text.size()));
            text.remove_prefix(dropped);
            m_pendingSkip -= static_cast<long long>(dropped);
        }
        // A token used up wholly as fallback must not reach append, which would break a surrogate
        // pair waiting for its second half.
        if (!m_state.skip && !text.empty())
            append(text);
    }

    void hexEscape(std::string_view digits)
    {
        // One hex escape counts as one fallback character, although it is four bytes in the
        // document.
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_state.skip)
            return;
        // "e9" gives 14 * 16 + 9 = 233.
        const auto byte = static_cast<unsigned char>(hexDigit(digits[0]) * 16 + hexDigit(digits[1]));
        appendCodePoint(windows1252(byte));
    }

    void controlWord(const Token &token)
    {
        const std::string_view word = token.text;
        // Runs before the skip test below, but adds the replacement character only outside skipped
        // groups, so an object holding a picture leaves one mark, not two.
        if (word == "*" || isDestinationToSkip(word)) {
            // A picture or an embedded object is not read, but its place is
            // kept, so that the render can say it is not drawn.
            if (!m_state.skip && (word == "pict" || word == "object"))
                appendCodePoint(kObjectReplacement);
            m_state.skip = true;
            return;
        }
        // Words in a skipped group must not end paragraphs or change formatting.
        if (m_state.skip)
            return;

        if (word == "par") {
            endParagraph();
        } else if (word == "line") {
            // A line break stays inside the paragraph, as a carriage return in the run's text.
            append("\r");
        } else if (word == "tab") {
            append("\t");
        } else if (word == "pard") {
            m_state.alignment.reset();
            m_state.spaceBefore.reset();
            m_state.spaceAfter.reset();
        } else if (word == "ql" || word == "qj") {
            m_state.alignment = "left";
        } else if (word == "qc") {
            m_state.alignment = "center";
        } else if (word == "qr") {
            m_state.alignment = "right";
        } else if (word == "plain") {
            // Underline has to go through setUnderline so that the text before it is emitted
            // first.
            setUnderline(false);
        } else if (word == "ulnone") {
            setUnderline(false);
        } else if (word.starts_with("ul") && word != "ulc") {
            setUnderline(!(token.hasParameter && token.parameter == 0));
        } else if (token.hasParameter) {
            parameterWord(word, token.parameter);
        }
    }

    void parameterWord(std::string_view word, long long parameter)
    {
        if (word == "f") {
            // Repeating the current font doesn't split the run.
            if (parameter != m_state.font) {
                emit();
                m_state.font = parameter;
            }
        } else if (word == "fs") {
            // \fs counts half points: \fs24 is 12 points.
            const double size = static_cast<double>(parameter) / 2.0;
            if (m_state.size != size) {
                emit();
                m_state.size = size;
            }
            // The first size met outside skipped groups becomes the content's size; later ones
            // affect only their runs.
            if (!m_content.fontSize)
                m_content.fontSize = size;
        } else if (word == "sb") {
            // Spacing comes in twentieths of a point: \sb240 is 12 points.
            m_state.spaceBefore = static_cast<double>(parameter) / 20.0;
        } else if (word == "sa") {
            m_state.spaceAfter = static_cast<double>(parameter) / 20.0;
        } else if (word == "u") {
            // RTF writes the parameter as a signed 16-bit number, so values above 32767 come as
            // negatives: -10179 + 65536 = 55357, which is 0xD83D.
            unicode(parameter < 0 ? parameter + 65536 : parameter);
            m_pendingSkip = m_state.fallbackCount;
        } else if (word == "uc") {
            m_state.fallbackCount = std::max(0LL, parameter);
        }
    }

    // A character above U+FFFF comes as a high and a low surrogate half in
    // two \u words; they are joined, and a half on its own becomes U+FFFD,
    // so the text stays valid UTF-8.
    void unicode(long long value)
    {
        if (value < 0 || value > 0x10FFFF)
            return;
        const auto codePoint = static_cast<char32_t>(value);
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF && m_highSurrogate) {
            // For U+1F600 the halves are 0xD83D and 0xDE00: 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            const char32_t joined = 0x10000 + ((*m_highSurrogate - 0xD800) << 10) + (codePoint - 0xDC00);
            m_highSurrogate.reset();
            text_engine::appendUtf8(m_buffer, joined);
            return;
        }
        // A waiting high half that didn't get its partner is written as U+FFFD before this
        // character, which keeps the order of the text.
        flushHighSurrogate();
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
            m_highSurrogate = codePoint;
        else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            text_engine::appendUtf8(m_buffer, 0xFFFD);
        else
            text_engine::appendUtf8(m_buffer, codePoint);
    }

    void flushHighSurrogate()
    {
        if (m_highSurrogate)
            text_engine::appendUtf8(m_buffer, 0xFFFD);
        m_highSurrogate.reset();
    }

    // Plain text must settle a waiting half first, or its U+FFFD would land after this text.
    void append(std::string_view text)
    {
        flushHighSurrogate();
        m_buffer += text;
    }

    void appendCodePoint(char32_t codePoint)
    {
        flushHighSurrogate();
        text_engine::appendUtf8(m_buffer, codePoint);
    }

    void setUnderline(bool on)
    {
        if (on == m_state.underline)
            return;
        emit();
        m_state.underline = on;
    }

    // Ends the current run with the formatting in force now, so callers change that formatting
    // afterwards. An empty buffer gives no run.
    void emit()
    {
        flushHighSurrogate();
        if (m_buffer.empty())
            return;
        TextRun run;
        run.text = std::move(m_buffer);
        // A moved-from string has an unspecified value, so it is cleared before more text is
        // added.
        m_buffer.clear();
        if (const auto it = m_table.names.find(m_state.font); it != m_table.names.end())
            run.fontFamily = it->second;
        run.fontSize = m_state.size;
        run.underline = m_state.underline;
        m_paragraph.runs.push_back(std::move(run));
    }

    // Also keeps paragraphs without runs, so two \par in a row give an empty line.
    void endParagraph()
    {
        emit();
        m_paragraph.alignment = m_state.alignment;
        m_content.paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = TextParagraph();
        // One spacing entry per paragraph, pushed together, so that gap k lies between paragraphs
        // k and k + 1.
        m_spacing.push_back({m_state.spaceBefore, m_state.spaceAfter});
    }

    const FontTable &m_table;
    Formatting m_state;
    std::vector<Formatting> m_groups;
    long long m_pendingSkip = 0;
    std::optional<char32_t> m_highSurrogate;
    std::string m_buffer;
    TextParagraph m_paragraph;
    std::vector<ParagraphSpacing> m_spacing;
    TextContent m_content;
};

}  // namespace

TextContent readRtf(std::string_view bytes)
{
    checkHeader(bytes);
    // The font table is read first: the default font names the content's
    // family before the first run.
    const FontTable table = readFontTable(bytes);
    Interpreter interpreter(table);
    Tokenizer tokenizer(bytes);
    while (const std::optional<Token> token = tokenizer.next())
        interpreter.token(*token);
    return interpreter.finish();
}

}  // namespace rv::text
