#include "gcodecore/svg/SvgXmlScanner.h"

#include "gcodecore/svg/SvgText.h"

#include <cstring>

namespace rvsvgcore::svgparse {

namespace {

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
        while (*s != '\0' && !isSvgSpace(*s) && *s != '=')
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
    while (*s != '\0' && !isSvgSpace(*s))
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
        char *open = std::strchr(s, '<');
        if (!open)
            return;
        if (std::strncmp(open, "<!--", 4) == 0) {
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
