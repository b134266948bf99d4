#pragma once

#include <string>

namespace rv::gcode {

// The user's order of the document keys of the current grouping, as the
// generator reads it. The document controller's key list model implements it.
class IKeyOrderModel
{
public:
    virtual ~IKeyOrderModel() = default;
    virtual int keyCount() const = 0;
    virtual std::string keyAt(int row) const = 0;
};

}  // namespace rv::gcode
