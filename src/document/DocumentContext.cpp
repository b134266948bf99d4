#include "document/DocumentContext.h"

#include "text/TextSeeds.h"

namespace rv::document {

void DocumentContext::drawRerollToken()
{
    m_rerollToken = rv::text::newRandomSeed();
}

}  // namespace rv::document
