// The active page written as it will be drawn: kept by the rendered export.
#include "document/RenderedExport.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

bool svgConverter::writeRenderedTo(const QString &path, const QString &format)
{
    return d->renderedExport->write(path, format);
}

QString svgConverter::renderedExportError() const
{
    return d->renderedExport->lastError();
}

}  // namespace rv::document
