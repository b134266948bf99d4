#pragma once

// An owned, parsed XML document. Copies are deep; a moved-from Document has
// no record and serialises to an empty string.

#include "text_engine/Element.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace text_engine {

// Documents nested deeper than this are refused when parsed, so that no walk
// over an outside document can exhaust the stack.
constexpr std::size_t kMaxElementDepth = 512;

class Document
{
public:
    // An empty tree.
    Document();
    Document(const Document &other);
    Document &operator=(const Document &other);
    Document(Document &&other) noexcept;
    Document &operator=(Document &&other) noexcept;
    ~Document();

    // Throws ParseError "SVG parse error at offset <n>: <description>", or
    // "SVG parse error: element nesting is deeper than 512".
    static Document parse(const std::string &text);
    // Throws FileError, or ParseError prefixed "In file <path>: ".
    static Document load(const std::string &path);

    Element root() const;
    // The document element by its local name, its descendants by full name.
    std::vector<Element> find_elements(const std::string &tag) const;
    std::optional<Element> find_by_id(const std::string &id) const;

    std::string to_string() const;
    // Replaces the file only once the whole document is written.
    void save(const std::string &path) const;

    bool is_valid() const;
    // Ten random characters, the first a letter; not checked against the
    // ids in the document.
    std::string generate_id() const;

private:
    struct Record
    {
        std::shared_ptr<pugi::xml_document> document;
        std::uint64_t sizeHint = 0;
    };

    explicit Document(std::unique_ptr<Record> record);

    std::unique_ptr<Record> record_;
};

}  // namespace text_engine
