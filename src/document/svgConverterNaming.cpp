// Page queries, the media-size text of setup sheets and the small file
// helpers QML uses; the file names of batch outputs are kept by the output naming.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/FileReplacing.h"
#include "base/LocalPathFromUrl.h"
#include "document/OutputNaming.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/MediaSizeText.h"
#include "settings/PlotterVersion.h"

namespace rv::document {

namespace {

// Reads the whole source into memory. nullopt means that it couldn't be opened, while an empty
// file gives an empty array, so the callers can copy empty files without taking them for failures.
std::optional<QByteArray> readResource(const QString &qrcPath)
{
    QFile source(rv::base::localPathFromUrlString(qrcPath));
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    return source.readAll();
}

// Creates the parent directories first, since the write needs the target's directory to exist. If
// that can't be done, the write fails and the caller sees false.
bool writeWhole(const QString &target, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    return rv::base::writeFileReplacing(target, [&data] { return data; });
}

}  // namespace

// Answers false for an index outside the list and for an active page whose image is absent or has
// no shapes.
bool svgConverter::pageHasContent(int index) const
{
    if (index < 0 || std::size_t(index) >= d->pages.size())
        return false;
    const PageSnapshot *page = d->pages[std::size_t(index)].get();
    // A missing record or one that isn't active holds nothing to judge by, so it counts as having
    // content. Otherwise pages that simply aren't loaded would be shown as empty.
    if (!page || page->state != PageSnapshot::Active)
        return true;
    return page->image && page->image->shapes;
}

int svgConverter::emptyPageCount() const
{
    int count = 0;
    for (const auto &page : d->pages) {
        // The same test as in pageHasContent, turned round: with three pages, one active without
        // shapes, one active with shapes and one not active, the count is 1. Change both together.
        if (page && page->state == PageSnapshot::Active && !(page->image && page->image->shapes))
            ++count;
    }
    return count;
}

// Gives -1 for an index outside the list and for a missing record, so the interface can ask
// without checking first.
int svgConverter::snapshotMergeRowNumber(int index) const
{
    if (index < 0 || std::size_t(index) >= d->pages.size() || !d->pages[std::size_t(index)])
        return -1;
    return d->pages[std::size_t(index)]->mergeRowNumber;
}

QString svgConverter::csvFirstColumnValue(int rowNumber) const
{
    return d->naming->csvFirstColumnValue(rowNumber);
}

QString svgConverter::fileNameTag(const QString &text)
{
    return OutputNaming::fileNameTag(text);
}

QString svgConverter::batchPageSuffix(int index) const
{
    return d->naming->batchPageSuffix(index);
}

QString svgConverter::exportFileSuffix(const QString &format)
{
    return OutputNaming::exportFileSuffix(format);
}

QString svgConverter::formatMediaSize() const
{
    return rv::settings::mediaSizeText(
        d->context.settings(), d->versionManager, rv::settings::savedPlotterVersion());
}

// Accepts a URL or a plain path. A directory counts as existing too.
bool svgConverter::fileExists(const QString &path)
{
    return QFileInfo::exists(rv::base::localPathFromUrlString(path));
}

// Returns the path of the copy, or an empty string if reading or writing fails.
QString svgConverter::extractResourceToFile(const QString &qrcPath)
{
    const std::optional<QByteArray> data = readResource(qrcPath);
    if (!data) {
        qCWarning(rvsvgcore::logSvg) << "extractResourceToFile: cannot open" << qrcPath;
        return {};
    }
    // Only the file name is kept, so resources with the same name in different folders share one
    // target, and the latest extraction replaces the earlier.
    const QString target = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
        + QFileInfo(qrcPath).fileName();
    if (!writeWhole(target, *data)) {
        qCWarning(rvsvgcore::logSvg) << "extractResourceToFile: cannot write" << target;
        return {};
    }
    return target;
}

// The source is read completely before the target is touched, so an unreadable resource leaves an
// existing target as it was. The destination may be given as a URL.
bool svgConverter::copyResourceToFile(const QString &qrcPath, const QString &destUrl)
{
    const std::optional<QByteArray> data = readResource(qrcPath);
    if (!data) {
        qCWarning(rvsvgcore::logSvg) << "copyResourceToFile: cannot open source" << qrcPath;
        return false;
    }
    const QString target = rv::base::localPathFromUrlString(destUrl);
    // The target is replaced only once the new content is complete.
    if (!writeWhole(target, *data)) {
        qCWarning(rvsvgcore::logSvg) << "copyResourceToFile: cannot write" << target;
        return false;
    }
    return true;
}

}  // namespace rv::document
