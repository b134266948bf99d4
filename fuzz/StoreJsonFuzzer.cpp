// Tool, toolset, palette and profile files over arbitrary bytes: each store
// reads the document, and what it accepted is written back out.
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/profiles/RvProfile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Stores translate their texts and some reach for the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();

    rv::tools::RvTool tool;
    if (tool.fromJson(object))
        tool.toJson();
    rv::tools::RvToolGrouping toolset;
    if (toolset.fromJson(object))
        toolset.toJson();
    rv::tools::RvPaletteWrapper palette;
    if (palette.fromJsonString(QString::fromUtf8(bytes)))
        palette.toJsonString();
    const rv::tools::RvProfile profile = rv::tools::RvProfile::fromJson(object);
    if (profile.isValid)
        profile.toJson();
    return 0;
}
