#pragma once

#include <QString>

#include <cstdint>

namespace rv::document {

// Where the template the editor opens a document with came from.
struct TemplateOpenInfo
{
    std::int32_t unliftableTextCount = 0;
    std::int32_t sourceKind = 0;
    QString importError;
};

}  // namespace rv::document
