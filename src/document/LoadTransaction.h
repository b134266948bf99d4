#pragma once

#include <QList>
#include <QStringList>

#include <array>
#include <cstdint>

#include "document/KeptPageState.h"

namespace rv::document {

class DocumentLoader;

// The record of the load transaction open on the document controller.
struct LoadTransactionRecord
{
    std::int32_t nesting = 0;
    std::int32_t kind = 0;  // 0 load, 1 render
    bool failed = false;
    bool freshOpen = false;
    bool documentOpened = false;
    bool hasGroupingOrder = false;
    std::array<QStringList, 3> groupingOrder;
    std::array<QStringList, 3> skippedAtOpen;
    // Set by a successful reload; reconciled with the new keys at the finish.
    QList<KeptPageState> keyRenames;
};

// A scoped, nestable load of the document controller, kept by its loader:
// the outermost transaction captures the skipped keys when it opens and runs
// the follow-ups when it closes. One left without commit() marks the load
// failed.
class LoadTransaction
{
public:
    enum Kind : std::int32_t { Load = 0, Render = 1 };
    LoadTransaction(DocumentLoader &loader, std::int32_t kind);
    ~LoadTransaction();
    LoadTransaction(const LoadTransaction &) = delete;
    LoadTransaction &operator=(const LoadTransaction &) = delete;
    void commit() { m_committed = true; }
    bool isOutermost() const { return m_isOutermost; }
    // The outermost transaction forgets an inner failure.
    void clearFailure();

private:
    DocumentLoader &m_loader;
    bool m_committed = false;
    bool m_isOutermost = false;
};

}  // namespace rv::document
