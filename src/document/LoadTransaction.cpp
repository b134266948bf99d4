#include "document/LoadTransaction.h"

#include "document/svgConverter.h"
#include "tools/RvToolAssignmentManager.h"

LoadTransaction::LoadTransaction(svgConverter &converter, std::int32_t kind)
    : m_converter(converter)
{
    LoadTransactionRecord &record = converter.m_loadTransaction;
    if (record.nesting == 0) {
        record = LoadTransactionRecord {};
        record.kind = kind;
        m_isOutermost = true;
        if (kind == Load) {
            if (RvToolAssignmentManager *manager = converter.assignmentManager()) {
                for (int s = 0; s < 3; ++s)
                    record.skippedAtOpen[std::size_t(s)] = manager->skippedKeys(s);
            }
        }
    }
    ++record.nesting;
}

LoadTransaction::~LoadTransaction()
{
    LoadTransactionRecord &record = m_converter.m_loadTransaction;
    if (!m_committed)
        record.failed = true;
    if (--record.nesting == 0)
        m_converter.finishLoadTransaction();
}

void LoadTransaction::clearFailure()
{
    if (m_isOutermost)
        m_converter.m_loadTransaction.failed = false;
}
