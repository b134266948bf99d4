/*
 * Owns a pugixml tree and gives access to it through Element handles. load reads a file and passes
 * its text to parse; root and the find methods wrap nodes in handles that share ownership of the
 * tree, so a handle can outlive its Document. to_string and save use the same serialiser, one into
 * a string and the other through a replacing file write. Copying a Document clones the tree, while
 * moving leaves the source without a record, which is why methods test record_ first.
 */
#include "text_engine/Document.h"

#include "ElementIds.h"
#include "Errors.h"
#include "TreeWalk.h"
#include "base/ReplacingFile.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace text_engine {

namespace {

// Whitespace-only text is kept so that the input's layout survives a round
// trip; comments, processing instructions and the DOCTYPE are dropped.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration;
// 116 for parse_default, 8 for whitespace text and 256 for the declaration. The build stops if the
// flag set or pugixml's values change, since either would alter what survives a round trip.
static_assert(kParseOptions == 380);
// Raw output adds no indentation or line breaks. The input's own whitespace is already in the tree
// as text nodes, so formatting would pile up on top of it.
constexpr unsigned kOutputOptions = pugi::format_raw;

class StringWriter : public pugi::xml_writer
{
public:
    explicit StringWriter(std::string &out)
        : out_(out)
    { }
    void write(const void *data, std::size_t size) override
    {
        out_.append(static_cast<const char *>(data), size);
    }

private:
    std::string &out_;
};

// pugixml writes a default XML declaration when the tree has none, so output can start with one
// that the input lacked.
void serialise(const pugi::xml_document &document, pugi::xml_writer &writer)
{
    document.save(writer, "", kOutputOptions, pugi::encoding_utf8);
}

// Hands what pugixml serialises (in chunks of its own buffer) to a file
// descriptor, and remembers whether every byte went.
class DescriptorWriter : public pugi::xml_writer
{
public:
    explicit DescriptorWriter(int fd)
        : fd_(fd)
    { }

    void write(const void *data, std::size_t size) override
    {
        const char *bytes = static_cast<const char *>(data);
        // A write may accept only part of the chunk, so the loop advances by what was taken and
        // retries after an interrupting signal. A return of 0 counts as failure, which keeps the
        // loop from spinning. Once ok_ is false, later chunks are dropped.
        while (ok_ && size > 0) {
            const ssize_t written = ::write(fd_, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            ok_ = written > 0;
            if (ok_) {
                bytes += written;
                size -= static_cast<std::size_t>(written);
            }
        }
    }

    bool ok() const { return ok_; }

private:
    int fd_;
    bool ok_ = true;
};

// Through the application's replacing write, so that a failed write never
// leaves a truncated file at the path.
void writeReplacing(const pugi::xml_document &document, const std::string &path)
{
    rv::base::ReplacingFile file(path);
    if (!file.isOpen())
        throw FileError("Cannot open for writing: " + path);
    DescriptorWriter writer(file.fd());
    serialise(document, writer);
    // commit runs only when every byte was accepted; the short circuit keeps a partial file from
    // replacing the old one.
    if (!writer.ok() || !file.commit())
        throw FileError("Error writing to: " + path);
}

}  // namespace

// Starts with an empty tree, not a null record: is_valid is false for want of a root element, yet
// to_string and save still work.
Document::Document()
    : record_(std::make_unique<Record>(Record {std::make_shared<pugi::xml_document>(), 0}))
{ }

Document::Document(std::unique_ptr<Record> record)
    : record_(std::move(record))
{ }

// Delegates first so that record_ exists, then clones the nodes. Handles taken from the source
// keep pointing at the source's tree. Copying a moved-from Document gives an empty one.
Document::Document(const Document &other)
    : Document()
{
    if (other.record_)
        record_->document->reset(*other.record_->document);
}

Document &Document::operator=(const Document &other)
{
    // The copy is complete before the move assignment, so an exception while cloning leaves this
    // Document unchanged. Element handles given out earlier keep the old tree alive.
    if (this != &other)
        *this = Document(other);
    return *this;
}

Document::Document(Document &&other) noexcept = default;
Document &Document::operator=(Document &&other) noexcept = default;
Document::~Document() = default;

// Text without any element, the empty string included, is a parse error, so a Document returned
// from here has a root element.
Document Document::parse(const std::string &text)
{
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_string(text.c_str(), kParseOptions);
    if (!result) {
        throw ParseError(
            "SVG parse error at offset " + std::to_string(result.offset) + ": " + result.description());
    }
    // Bounds the recursion of later walks, such as the traverser's descent through nested groups.
    // A tree exactly kMaxElementDepth deep is accepted.
    if (detail::elementDepth(*document) > kMaxElementDepth)
        throw ParseError(
            "SVG parse error: element nesting is deeper than " + std::to_string(kMaxElementDepth));
    // The input length serves as the size hint that to_string reserves, sparing repeated growth
    // when the output is about as long as the input.
    return Document(std::make_unique<Record>(Record {std::move(document), text.size()}));
}

Document Document::load(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw FileError("Cannot open file: " + path);
    std::string text {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw FileError("Error reading file: " + path);
    try {
        Document document = parse(text);
        // Drops the hint that parse stored, so to_string reserves nothing up front for a document
        // read from a file.
        document.record_->sizeHint = 0;
        return document;
    } catch (const ParseError &error) {
        throw ParseError("In file " + path + ": " + error.what());
    }
}

Element Document::root() const
{
    if (!record_)
        return {};
    const pugi::xml_node element = record_->document->document_element();
    if (!element)
        return {};
    return Element(record_->document, element);
}

std::vector<Element> Document::find_elements(const std::string &tag) const
{
    const Element top = root();
    if (!top.is_valid())
        return {};
    std::vector<Element> result;
    // Element::find_elements covers descendants only, so the root is tested here and placed first
    // in the result.
    if (top.local_name() == tag)
        result.push_back(top);
    std::vector<Element> below = top.find_elements(tag);
    result.insert(result.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    return result;
}

std::optional<Element> Document::find_by_id(const std::string &id) const
{
    const Element top = root();
    if (!top.is_valid())
        return std::nullopt;
    if (top.get("id") == id)
        return top;
    return top.find_by_id(id);
}

std::string Document::to_string() const
{
    std::string out;
    if (!record_)
        return out;
    out.reserve(record_->sizeHint);
    StringWriter writer(out);
    serialise(*record_->document, writer);
    return out;
}

void Document::save(const std::string &path) const
{
    if (!record_)
        throw Error("Cannot save invalid document");
    writeReplacing(*record_->document, path);
}

bool Document::is_valid() const
{
    return record_ && record_->document->document_element();
}

std::string Document::generate_id() const
{
    if (!record_)
        throw Error("Cannot generate ID for invalid document");
    return detail::randomElementId();
}

}  // namespace text_engine
