#pragma once

// Reads a text document (plain text, RTF or HTML bytes) into TextContent and
// keeps, for the document controller, the content, its font size, the body of
// its SVG text element and the text of the last failure. The SVG head comes
// from the current paper and margin settings whenever the page is asked for.

#include "text/TextContent.h"

#include <QByteArray>

#include <string>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::text {

enum class TextDocumentKind { Plain = 0, Rtf = 1, Html = 2 };

class TextDocumentHandler
{
public:
    // The settings are read for the page and written for the default font
    // size; they must outlive the handler.
    explicit TextDocumentHandler(rv::settings::JSettings *settings);

    // False on a parse failure, with lastError set; the previous content and
    // font size stay, svgBody is empty and the settings are untouched.
    // applyFontSize: make the settings' default text size follow the document.
    bool load(const QByteArray &bytes, TextDocumentKind kind, bool applyFontSize);

    // Never fails: markup the rich-text document can't understand becomes
    // whatever text it yields. Needs a QGuiApplication.
    static TextContent parseHtml(const QByteArray &bytes);
    // Throws RtfParseError when the header is missing.
    static TextContent parseRtf(const QByteArray &bytes);

    // The page of the loaded document; empty (and a warning) without one.
    std::string generateSvg() const;
    // The page of other content (a merged row, a template); empty (and a
    // warning) when it has no paragraphs.
    std::string generateSvgFor(const TextContent &content) const;

    void setSvg(std::string body);
    // For a page restored from a snapshot.
    void restoreSvg(std::string body, double fontSize);
    // Forgets the body, the error and the size; the content stays.
    void clear();
    // Takes content kept elsewhere (a template entry, a stored digest) and
    // makes its page body.
    void setContent(TextContent content);
    // Makes the page body from the content again.
    void rebuildSvgBody();

    const TextContent &content() const { return m_content; }
    double fontSize() const { return m_fontSize; }
    const std::string &svgBody() const { return m_svgBody; }
    const std::string &lastError() const { return m_lastError; }

private:
    TextContent read(const QByteArray &bytes, TextDocumentKind kind) const;
    std::string head() const;

    rv::settings::JSettings *m_settings;
    TextContent m_content;
    double m_fontSize = 0.0;
    std::string m_svgBody;
    std::string m_lastError;
};

}  // namespace rv::text
