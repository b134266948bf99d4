#include "document/LoadTransaction.h"

#include "document/DocumentLoader.h"
#include "document/svgConverter.h"

namespace rv::document {

LoadTransaction::LoadTransaction(svgConverter &converter, std::int32_t kind)
    : m_loader(converter.documentLoader())
    , m_isOutermost(m_loader.openTransaction(kind))
{ }

LoadTransaction::~LoadTransaction()
{
    m_loader.closeTransaction(m_committed);
}

void LoadTransaction::clearFailure()
{
    if (m_isOutermost)
        m_loader.clearFailure();
}

}  // namespace rv::document
