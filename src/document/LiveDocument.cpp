/*
 * Updates the content flag and the step size and reports whether either changed; a missing image
 * counts as having no content.
 */
#include "document/LiveDocument.h"

#include "gcodecore/svg/SvgImage.h"

namespace rv::document {

bool LiveDocument::decideContentFromImage()
{
    const bool hadContent = m_hasContent;
    m_hasContent = m_image && m_image->shapes;
    return m_hasContent != hadContent;
}

bool LiveDocument::setStepSize(std::int32_t step)
{
    if (m_stepSize == step)
        return false;
    m_stepSize = step;
    return true;
}

}  // namespace rv::document
