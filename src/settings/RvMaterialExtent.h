#pragma once

#include <string>
#include <vector>

namespace rv::settings {

// One standard media size. Sizes are millimetres, or degrees of rotation for the
// Ovoline's egg and sphere sizes.
struct RvMaterialExtent
{
    float width = 0;
    float height = 0;
    std::string name;  // shown to the user (UTF-8)
    std::vector<int> machines;  // MachineID values the size is offered for

    bool operator==(const RvMaterialExtent &) const = default;
};

}  // namespace rv::settings
