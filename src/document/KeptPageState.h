#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace rv::document {

// What a reload keeps of one page before it is read again: its placement,
// seeds and context come back afterwards, and its key orders and names say
// which of the re-read keys are the old ones.
struct KeptPageState
{
    std::int32_t fileIndex = 0;
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    std::int32_t rotation = 0;
    std::int32_t randSeed = 0;
    std::int32_t seedValidationToken = 0;
    std::int32_t mergeRowNumber = -1;
    std::int32_t flowStartWord = -1;
    std::int32_t contextId = -1;
    bool illustratorRescaleRequested = false;
    bool keysKnown = false;
    QStringList colorOrder;
    QStringList layerOrder;
    QStringList groupOrder;
    std::optional<QHash<std::int32_t, QString>> groupNames;
};

}  // namespace rv::document
