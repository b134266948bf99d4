/*
 * Reaches the tool assignments through the library, null until one is set, and renews the token
 * pages are seeded under.
 */
#include "document/DocumentContext.h"

#include "text/TextSeeds.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

rv::tools::RvToolAssignmentManager *DocumentContext::assignmentManager() const
{
    return m_toolLibrary ? m_toolLibrary->toolAssignmentManager() : nullptr;
}

void DocumentContext::drawRerollToken()
{
    m_rerollToken = rv::text::newRandomSeed();
}

}  // namespace rv::document
