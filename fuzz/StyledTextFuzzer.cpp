// Styled text over arbitrary bytes: read as RTF, as HTML and as the byte form
// project bundles store. Whatever was read must come back unchanged from its
// byte form, since bundles and the flow digest keep text only in that form.
#include "text/HtmlTextReader.h"
#include "text/RtfReader.h"
#include "text/TextContentSerializer.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Compared as bytes: content read from bytes may hold NaN sizes.
void checkByteForm(const rv::text::TextContent &content)
{
    const std::string bytes = rv::text::TextContentSerializer::serialize(content);
    if (rv::text::TextContentSerializer::serialize(rv::text::TextContentSerializer::deserialize(bytes))
        != bytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The HTML reader goes through Qt's rich-text document.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    try {
        checkByteForm(rv::text::readRtf(bytes));
    } catch (const rv::text::RtfParseError &) { }
    checkByteForm(rv::text::readHtml(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    try {
        checkByteForm(rv::text::TextContentSerializer::deserialize(bytes));
    } catch (const std::runtime_error &) { }
    return 0;
}
