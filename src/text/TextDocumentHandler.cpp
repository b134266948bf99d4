/*
 * Reads document bytes into styled text and makes an SVG page from it. load picks the reader by
 * kind and, once that has succeeded, stores the content, its font size and the SVG text element.
 * The page is put together on request from a head made of the present settings and the stored
 * element. Bodies can also be set from outside, so the stored element need not come from the
 * stored content.
 */
#include "text/TextDocumentHandler.h"

#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/HtmlTextReader.h"
#include "text/RtfReader.h"
#include "text/TextSvgWriter.h"

#include <exception>

namespace rv::text {

TextDocumentHandler::TextDocumentHandler(settings::JSettings *settings)
    : m_settings(settings)
{ }

TextContent TextDocumentHandler::parseHtml(const QByteArray &bytes)
{
    return readHtml(bytes);
}

TextContent TextDocumentHandler::parseRtf(const QByteArray &bytes)
{
    return readRtf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

TextContent TextDocumentHandler::read(const QByteArray &bytes, TextDocumentKind kind) const
{
    switch (kind) {
    case TextDocumentKind::Plain: {
        // Byte for byte, line feeds and carriage returns included.
        TextParagraph paragraph;
        TextRun run;
        run.text = bytes.toStdString();
        paragraph.runs.push_back(std::move(run));
        TextContent content;
        content.paragraphs.push_back(std::move(paragraph));
        return content;
    }
    case TextDocumentKind::Rtf:
        return parseRtf(bytes);
    case TextDocumentKind::Html:
        return parseHtml(bytes);
    }
    // Reached only when kind holds a value outside the enumerators.
    return {};
}

bool TextDocumentHandler::load(const QByteArray &bytes, TextDocumentKind kind, bool applyFontSize)
{
    m_svgBody.clear();
    m_lastError.clear();
    // Parsed into a local, so a reader that throws leaves m_content and m_fontSize as they were.
    TextContent content;
    try {
        content = read(bytes, kind);
    } catch (const RtfParseError &error) {
        m_lastError = error.what();
        qCWarning(rvsvgcore::logSvg).noquote()
            << "TextDocumentHandler: RTF parse error:" << QString::fromStdString(m_lastError);
        return false;
    } catch (const std::exception &error) {
        m_lastError = std::string("Unexpected error: ") + error.what();
        qCWarning(rvsvgcore::logSvg).noquote()
            << "TextDocumentHandler:" << QString::fromStdString(m_lastError);
        return false;
    }

    m_fontSize = content.fontSize.value_or(0.0);
    // Content without a size counts as 0.0 and must not overwrite the user's default text size.
    if (applyFontSize && m_fontSize > 0)
        m_settings->setTextDefaultFontSize(static_cast<float>(m_fontSize));
    m_content = std::move(content);
    m_svgBody = textElement(m_content, commonAlignment(m_content));
    return true;
}

std::string TextDocumentHandler::head() const
{
    return svgDocument(m_settings->paperX(), m_settings->paperY(), m_settings->xMargin(),
        m_settings->yMargin(), m_settings->xMarginRight(), m_settings->yMarginBottom(),
        m_settings->textDefaultFontSize());
}

std::string TextDocumentHandler::generateSvg() const
{
    if (m_svgBody.empty()) {
        qCWarning(rvsvgcore::logSvg) << "TextDocumentHandler::generateSvg called with no content";
        return {};
    }
    return head() + m_svgBody;
}

std::string TextDocumentHandler::generateSvgFor(const TextContent &content) const
{
    if (content.paragraphs.empty()) {
        qCWarning(rvsvgcore::logSvg) << "TextDocumentHandler::generateSvgFor: empty content";
        return {};
    }
    return head() + textElement(content, commonAlignment(content));
}

void TextDocumentHandler::setSvg(std::string body)
{
    // Only the body and the error change here; content() and fontSize() still describe what was
    // there before.
    m_svgBody = std::move(body);
    m_lastError.clear();
}

void TextDocumentHandler::restoreSvg(std::string body, double fontSize)
{
    // The content isn't restored with the body, so a later rebuildSvgBody replaces this body with
    // one made from m_content.
    m_svgBody = std::move(body);
    m_fontSize = fontSize;
    m_lastError.clear();
}

void TextDocumentHandler::setContent(TextContent content)
{
    m_content = std::move(content);
    m_fontSize = m_content.fontSize.value_or(0.0);
    rebuildSvgBody();
}

void TextDocumentHandler::rebuildSvgBody()
{
    setSvg(textElement(m_content, commonAlignment(m_content)));
}

void TextDocumentHandler::clear()
{
    // As m_content stays, rebuildSvgBody can bring the body back, but the font size remains 0.0
    // until load, restoreSvg or setContent sets it.
    m_svgBody.clear();
    m_lastError.clear();
    m_fontSize = 0.0;
}

}  // namespace rv::text
