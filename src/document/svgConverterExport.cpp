// The active page written as it will be drawn: kept by the rendered export.
#include "document/RenderedExport.h"
#include "document/svgConverter.h"

RenderedExport &svgConverter::renderedExport()
{
    return *m_export;
}

bool svgConverter::writeRenderedTo(const QString &path, const QString &format)
{
    return m_export->write(path, format);
}
