// Templates over arbitrary text, read both as the JSON form project bundles
// store and as SVG to import. A template read from JSON must read back from
// the JSON and from the SVG it is written as: both are saved and reopened.
#include "template/TemplateJson.h"
#include "template/TemplateSvgImport.h"
#include "template/TemplateSvgWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    if (const auto model = rv::tmpl::templateModelFromJson(text)) {
        if (!rv::tmpl::templateModelFromJson(rv::tmpl::templateModelToJson(*model)))
            std::abort();
        rv::tmpl::ImportOptions options;
        options.docId = "fuzz";
        if (!rv::tmpl::importTemplateSvg(rv::tmpl::templateModelToSvg(*model), options).ok)
            std::abort();
    }

    rv::tmpl::ImportOptions options;
    options.docId = "fuzz";
    options.defaultFontFamily = "EMSAllure";
    const rv::tmpl::ImportResult imported = rv::tmpl::importTemplateSvg(text, options);
    if (imported.ok) {
        rv::tmpl::templateModelToSvg(imported.model);
        rv::tmpl::templateModelToJson(imported.model);
    }
    return 0;
}
