// Merge rows as the interface reads them (the merge rows count them), the
// payload range of merge requests and the project-load queries.
#include "document/DataMerge.h"
#include "document/MergeRows.h"
#include "document/svgConverterPrivate.h"
#include "settings/JSettings.h"

namespace rv::document {

// The row queries pass straight through to the merge rows and the payload range to the data merge,
// so no count or limit is kept here; the two queries at the end decide for themselves from the
// text kind, the settings and the active page.
int svgConverter::maxMergeDocuments() const
{
    return MergeRows::kMaxDocuments;
}

int svgConverter::maxMergeRangeRows() const
{
    return d->merge->maxRangeRows();
}

bool svgConverter::hasFatalMergeError() const
{
    return d->merge->hasFatalError();
}

int svgConverter::mergeDocumentCount() const
{
    return d->merge->documentCount();
}

bool svgConverter::mergeDocumentCountCapped() const
{
    return d->merge->documentCountCapped();
}

bool svgConverter::mergeDocumentCountLimitedByCsv() const
{
    return d->merge->documentCountLimitedByCsv();
}

int svgConverter::mergeUnusedRowFirst() const
{
    return d->merge->unusedRows().first;
}

int svgConverter::mergeUnusedRowLast() const
{
    return d->merge->unusedRows().second;
}

void svgConverter::applyPayloadRowRange(const QString &csvPath)
{
    d->dataMerge->applyPayloadRowRange(csvPath);
}

// With data merge on, any kind of text needs the re-render; with it off, only a text document
// whose overflow setting is 4 does.
bool svgConverter::projectNeedsTextRerender() const
{
    if (!d->context.settings() || d->context.textKind() == NoText)
        return false;
    if (d->context.settings()->textDataMergeEnabled())
        return true;
    return d->context.textKind() == TextDocument && d->context.settings()->textOverflow() == 4;
}

bool svgConverter::activeContentDigestStale()
{
    if (d->context.textKind() == NoText || d->pages.activeIndex() < 0
        || std::size_t(d->pages.activeIndex()) >= d->pages.size())
        return false;
    const QByteArray &digest = d->pages[std::size_t(d->pages.activeIndex())]->contentDigest;
    // A page without a digest has nothing to compare with and so is not stale.
    return !digest.isEmpty() && digest != contentDigestFor(d->context.docId());
}

}  // namespace rv::document
