/*
 * Writes TextContent as a flat run of bytes and reads it back. Writer appends to one string and
 * Reader moves a position through a view, and both must go through the fields in the same order:
 * the magic, default family and size, the paragraphs with their runs, then the gaps. Nothing in
 * the bytes names a field, so a change on one side needs the same change on the other. Reader
 * checks each length against the bytes that are left and throws when they don't reach.
 */
#include "text/TextContentSerializer.h"

#include "text/LittleEndian.h"

#include <stdexcept>

namespace rv::text {

namespace {

// An alignment flag (1) and a run count (4): a paragraph without alignment or runs.
constexpr std::size_t kMinParagraphBytes = 5;
// A text length (4), a family flag (1) and a size flag (1): a run with empty text and neither
// value set.
constexpr std::size_t kMinRunBytes = 6;  // one more with the underline byte
constexpr std::size_t kGapBytes = 8;

class Writer
{
public:
    explicit Writer(bool withUnderline)
        : m_withUnderline(withUnderline)
    {
        m_out += withUnderline ? "TCT2" : "TCT1";
    }

    // Moves the buffer out, so it is the last call on a writer.
    std::string take() { return std::move(m_out); }

    void count(std::size_t n) { appendU32(m_out, static_cast<std::uint32_t>(n)); }
    void number(double value) { appendDouble(m_out, value); }
    void optionalString(const std::optional<std::string> &value)
    {
        // The flag byte is written even for an absent value, since the reader needs it to know
        // whether a value follows.
        flag(value.has_value());
        if (value)
            string(*value);
    }
    void optionalNumber(const std::optional<double> &value)
    {
        flag(value.has_value());
        if (value)
            number(*value);
    }
    void paragraph(const TextParagraph &paragraph)
    {
        optionalString(paragraph.alignment);
        count(paragraph.runs.size());
        for (const TextRun &run : paragraph.runs) {
            string(run.text);
            optionalString(run.fontFamily);
            optionalNumber(run.fontSize);
            if (m_withUnderline)
                flag(run.underline);
        }
    }

private:
    void flag(bool set) { m_out += static_cast<char>(set ? 1 : 0); }
    void string(const std::string &value)
    {
        count(value.size());
        m_out += value;
    }

    bool m_withUnderline;
    std::string m_out;
};

[[noreturn]] void truncated()
{
    throw std::runtime_error("TextContentSerializer: truncated data");
}

class Reader
{
public:
    explicit Reader(std::string_view bytes)
        : m_bytes(bytes)
    { }

    std::string_view take(std::size_t count)
    {
        // m_pos grows only after this test passes, so it never gets beyond the end and remaining()
        // can't wrap below zero.
        if (count > remaining())
            truncated();
        const std::string_view piece = m_bytes.substr(m_pos, count);
        m_pos += count;
        return piece;
    }
    bool flag() { return take(1)[0] != 0; }
    std::uint32_t u32() { return readU32(take(4)); }
    double number() { return readDouble(take(8)); }
    std::string string() { return std::string(take(u32())); }
    std::optional<std::string> optionalString()
    {
        if (!flag())
            return std::nullopt;
        return string();
    }
    std::optional<double> optionalNumber()
    {
        if (!flag())
            return std::nullopt;
        return number();
    }
    // A count of elements each at least minBytes long that the rest of the
    // bytes can't hold is refused before anything is reserved for it.
    std::uint32_t count(std::size_t minBytes)
    {
        const std::uint32_t n = u32();
        // Multiplied in 64 bits, so a huge count can't wrap to a small product where std::size_t
        // has 32 bits. With 20 bytes left, 3 gaps of 8 bytes (24) are refused and 2 (16) pass.
        if (static_cast<std::uint64_t>(n) * minBytes > remaining())
            truncated();
        return n;
    }

private:
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace

// Content without paragraphs, gaps or defaults takes 14 bytes: the magic (4), two absent flags (2)
// and two zero counts (8). The underline byte is chosen for the whole content, so one underlined
// run adds a byte to every run.
std::string TextContentSerializer::serialize(const TextContent &content)
{
    Writer writer(contentHasUnderline(content));
    writer.optionalString(content.fontFamily);
    writer.optionalNumber(content.fontSize);
    writer.count(content.paragraphs.size());
    for (const TextParagraph &paragraph : content.paragraphs)
        writer.paragraph(paragraph);
    writer.count(content.gaps.size());
    for (double gap : content.gaps)
        writer.number(gap);
    return writer.take();
}

TextContent TextContentSerializer::deserialize(std::string_view bytes)
{
    if (bytes.size() < 4)
        truncated();
    const std::string_view magic = bytes.substr(0, 4);
    if (magic != "TCT1" && magic != "TCT2")
        throw std::runtime_error("TextContentSerializer: bad magic header");
    const bool withUnderline = magic == "TCT2";

    // The reader starts behind the magic, which has already settled whether runs carry an
    // underline byte.
    Reader reader(bytes.substr(4));
    TextContent content;
    content.fontFamily = reader.optionalString();
    content.fontSize = reader.optionalNumber();

    const std::uint32_t paragraphCount = reader.count(kMinParagraphBytes);
    content.paragraphs.reserve(paragraphCount);
    for (std::uint32_t p = 0; p < paragraphCount; ++p) {
        TextParagraph paragraph;
        paragraph.alignment = reader.optionalString();
        // The smallest run is 6 bytes in "TCT1" and 7 in "TCT2"; a larger minimum than the form
        // really has would refuse valid content.
        const std::uint32_t runCount = reader.count(kMinRunBytes + (withUnderline ? 1 : 0));
        paragraph.runs.reserve(runCount);
        for (std::uint32_t r = 0; r < runCount; ++r) {
            TextRun run;
            run.text = reader.string();
            run.fontFamily = reader.optionalString();
            run.fontSize = reader.optionalNumber();
            if (withUnderline)
                run.underline = reader.flag();
            paragraph.runs.push_back(std::move(run));
        }
        content.paragraphs.push_back(std::move(paragraph));
    }

    const std::uint32_t gapCount = reader.count(kGapBytes);
    content.gaps.reserve(gapCount);
    for (std::uint32_t g = 0; g < gapCount; ++g)
        content.gaps.push_back(reader.number());
    return content;
}

}  // namespace rv::text
