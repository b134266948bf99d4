// Writes the placement records of the fixed block to standard output:
// placement_records <font folder> <seed> <ordinal>.

#include "PlacementRecords.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font folder> <seed> <ordinal>\n", argv[0]);
        return 2;
    }
    const std::string records
        = placementRecords(argv[1], static_cast<std::int32_t>(std::atol(argv[2])), std::atoll(argv[3]));
    std::fwrite(records.data(), 1, records.size(), stdout);
    return 0;
}
