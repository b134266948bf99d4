// The members of the controller's QML interface that answer from the
// controller's own state: names, converters and constants.
#include "document/JobSummaries.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

QString svgConverter::Private::fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString svgConverter::groupingIntToString(int group)
{
    switch (group) {
    case rv::tools::RvToolAssignmentManager::Groups:
        return QStringLiteral("Groups");
    case rv::tools::RvToolAssignmentManager::Layers:
        return QStringLiteral("Layers");
    default:
        return QStringLiteral("Colors");
    }
}

QString svgConverter::rotationToString(int rot)
{
    // Quarter turns are counted clockwise, so one turn reads as 270 degrees.
    switch (rot) {
    case 1:
        return QStringLiteral("270°");
    case 2:
        return QStringLiteral("180°");
    case 3:
        return QStringLiteral("90°");
    default:
        return QStringLiteral("0°");
    }
}

void svgConverter::beginBatchSummaryPass()
{
    d->jobSummaries->clear();
    clearPreviewImage();
    fillUnassignedKeys(false);
}

bool svgConverter::hasNoOriginal(const QString &docId) const
{
    return !docId.isEmpty() && d->pages.hasNoOriginal(docId);
}

int svgConverter::displayRow() const
{
    if (d->pages.activeIndex() < 0 || std::size_t(d->pages.activeIndex()) >= d->pages.size())
        return 1;
    const std::int32_t row = d->pages[std::size_t(d->pages.activeIndex())]->mergeRowNumber;
    return row > 0 ? row : 1;
}

}  // namespace rv::document
