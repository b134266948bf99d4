/*
 * Opens a transaction on the loader at construction and closes it at destruction, so an early
 * return without commit reports m_committed as false.
 */
#include "document/LoadTransaction.h"

#include "document/DocumentLoader.h"

namespace rv::document {

LoadTransaction::LoadTransaction(DocumentLoader &loader, std::int32_t kind)
    : m_loader(loader)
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
