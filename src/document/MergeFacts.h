#pragma once

// The records of the data merge the document controller hands out: what a
// preflight found, what it was worked out from, and the facts a text render
// reuses.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace rv::document {

// What the merge preflight found; a fresh open forgets it.
struct MergePreflightFacts
{
    QByteArray csvHash;
    QStringList fieldNames;
    QStringList csvColumns;
    QStringList missingFields;
    bool csvValid = false;
    std::int32_t csvRowCount = 0;
    std::int32_t maxFutureOffset = 0;
    QString csvError;
    // What reading the valid CSV changed, in the engine's words.
    QString csvNote;
    bool hasRun = false;
    bool cacheValid = false;
    std::int32_t slot = -1;
    bool signatureBlocked = false;
    QString signatureMessage;
    // Whether the document's fields include signature fields, for the
    // slot and text template revision it was worked out at.
    bool usesSignatureTokens = false;
    std::int32_t signatureFactSlot = -1;
    std::optional<std::int32_t> signatureFactRevision;
};

// What the merge inputs of the active page are made of: equal keys, equal facts.
struct MergePreflightKey
{
    std::int32_t slot = 0;
    std::optional<std::int32_t> templateRevision;
    QString sourceId;
    qint64 sourceModifiedMs = -1;
    qint64 sourceSize = -1;
    QByteArray effectiveHash;
    std::uint32_t fontSetupHash = 0;
    QString csvPath;
    qint64 csvModifiedMs = -1;
    qint64 csvSize = -1;

    bool operator==(const MergePreflightKey &) const = default;
};

// The preflight facts a text render takes instead of running its own.
struct CachedMergeFacts
{
    bool needsMerge = false;
    std::int32_t rowsPerDocument = 1;
};

}  // namespace rv::document
