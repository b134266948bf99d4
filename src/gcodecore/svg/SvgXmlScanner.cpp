#include "gcodecore/svg/SvgXmlScanner.h"

#include "gcodecore/svg/SvgText.h"

#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

// Bytes that end a tag or attribute name: a table look-up per byte instead
// of a chain of comparisons.
enum NameStop : unsigned char { kEndsTagName = 1, kEndsAttributeName = 2 };

constexpr auto kNameStops = [] {
    struct Table
    {
        unsigned char stops[256] = {};
    } table;
    for (int c = 0; c < 256; ++c) {
        if (c == '\0' || isSvgSpace(static_cast<char>(c)))
            table.stops[c] = kEndsTagName | kEndsAttributeName;
    }
    table.stops[static_cast<unsigned char>('=')] = kEndsAttributeName;
    return table;
}();

inline bool endsName(char c, NameStop stop)
{
    return (kNameStops.stops[static_cast<unsigned char>(c)] & stop) != 0;
}

// Reads the attributes of a start tag into list; returns true when a "/"
// marked the tag as self-closing.
bool readAttributes(char *s, const char **list)
{
    int count = 0;
    bool selfClosing = false;
    while (count < kMaxXmlAttributes) {
        s = skipSpaces(s);
        if (*s == '\0')
            break;
        if (*s == '/') {
            selfClosing = true;
            break;
        }
        char *name = s;
        while (!endsName(*s, kEndsAttributeName))
            ++s;
        char *nameEnd = s;
        while (*s != '\0' && *s != '"' && *s != '\'')
            ++s;
        if (*s == '\0')
            break;
        const char quote = *s++;
        char *value = s;
        // Values such as path data run long: a library search, not a byte loop.
        char *valueEnd = std::strchr(s, quote);
        s = valueEnd ? valueEnd : s + std::strlen(s);
        const bool closed = *s != '\0';
        if (closed)
            *s++ = '\0';
        *nameEnd = '\0';
        list[2 * count] = name;
        list[2 * count + 1] = value;
        ++count;
        if (!closed)
            break;
    }
    list[2 * count] = nullptr;
    return selfClosing;
}

void handleTag(char *s, XmlStartHandler onStart, XmlEndHandler onEnd, void *context)
{
    s = skipSpaces(s);
    bool endTag = false;
    if (*s == '/') {
        endTag = true;
        ++s;
    }
    if (*s == '\0' || *s == '?' || *s == '!')
        return;
    char *name = s;
    while (!endsName(*s, kEndsTagName))
        ++s;
    if (*s != '\0')
        *s++ = '\0';
    if (endTag) {
        onEnd(context, name);
        return;
    }
    const char *list[2 * kMaxXmlAttributes + 1];
    const bool selfClosing = readAttributes(s, list);
    onStart(context, name, list);
    if (selfClosing)
        onEnd(context, name);
}

}  // namespace

void nsvgParseXML(char *text, XmlStartHandler onStart, XmlEndHandler onEnd, void *context)
{
    char *s = text;
    while (true) {
        // Tags mostly follow each other directly: the search only for text between them.
        char *open = *s == '<' ? s : std::strchr(s, '<');
        if (!open)
            return;
        if (open[1] == '!' && open[2] == '-' && open[3] == '-') {
            // Comments may hold "<" and ">".
            char *close = std::strstr(open + 4, "-->");
            if (!close)
                return;
            s = close + 3;
            continue;
        }
        *open = '\0';
        char *tag = open + 1;
        char *close = std::strchr(tag, '>');
        if (!close)
            return;
        *close = '\0';
        handleTag(tag, onStart, onEnd, context);
        s = close + 1;
    }
}

}  // namespace rvsvgcore::svgparse
