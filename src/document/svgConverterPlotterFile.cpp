// Files outside the document: the plotter's files, kept by the plotter file,
// and a written file shown in the file manager.
#include <QDesktopServices>
#include <QFileInfo>

#include "document/PlotterFile.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

rv::settings::plotterCfg svgConverter::plotterSettings() const
{
    return d->plotterFile->settings();
}

bool svgConverter::writeFile(const QUrl &url, const QString &content)
{
    return PlotterFile::write(url, content);
}

bool svgConverter::readPlotterFile(const QUrl &url)
{
    return d->plotterFile->read(url);
}

void svgConverter::revealFile(const QString &path)
{
    // No file-manager selection to script on Linux: the folder opens.
    const QFileInfo info(path);
    const QString folder = info.exists() && info.isDir() ? path : info.path();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace rv::document
