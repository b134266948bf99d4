#include "document/PageSnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <vector>

#include "gcodecore/svg/SvgImage.h"

namespace rv::document {

namespace {

// Pages are made on the GUI thread, but the identity must never repeat
// whoever makes one.
std::atomic<std::int32_t> g_lastContextId {0};

}  // namespace

PageSnapshot::PageSnapshot()
    : contextId(g_lastContextId.fetch_add(1) + 1)
{ }

PageSnapshot::~PageSnapshot()
{
    if (!cacheFilePath.isEmpty() && QFileInfo(cacheFilePath).isFile())
        QFile::remove(cacheFilePath);
}

std::int32_t PageSnapshot::lastContextId()
{
    return g_lastContextId.load();
}

void PageSnapshot::releaseLoadedContent()
{
    shapes.clear();
    image.reset();
    if (grouping) {
        grouping->clearContents();
        // Clearing keeps the buffer: a store of parked pages would still hold
        // every page's geometry.
        std::vector<rv::renderer::CurveVertex>().swap(grouping->curves);
    }
}

}  // namespace rv::document
