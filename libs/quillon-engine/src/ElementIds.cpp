#include "ElementIds.h"

#include <cstdint>
#include <random>

namespace text_engine::detail {

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::uint64_t kLetters = 52;
constexpr std::uint64_t kSymbols = 62;
constexpr std::uint64_t kIdLength = 10;

constexpr std::uint64_t idCount()
{
    std::uint64_t count = kLetters;
    for (std::uint64_t i = 1; i < kIdLength; ++i)
        count *= kSymbols;
    return count;
}

// Draws above the largest multiple of the id count below 2^64 are redrawn,
// so that every id is equally likely.
constexpr std::uint64_t kLargestFairDraw = 26 * idCount() - 1;
static_assert(kLargestFairDraw == 0xFDFE4447BAD76FFFull);

std::uint64_t seedFromDevice()
{
    std::random_device device("/dev/urandom");
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    return (high << 32) | (low & 0xFFFFFFFFull);
}

std::uint64_t splitMix64(std::uint64_t &state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::string randomElementId()
{
    thread_local std::uint64_t state = 0;
    thread_local bool seeded = false;
    if (!seeded) {
        state = seedFromDevice();
        seeded = true;
    }
    std::uint64_t z = splitMix64(state);
    while (z > kLargestFairDraw)
        z = splitMix64(state);

    std::string id(kIdLength, '\0');
    id[0] = kAlphabet[z % kLetters];
    z /= kLetters;
    for (std::uint64_t k = 1; k < kIdLength; ++k) {
        id[k] = kAlphabet[z % kSymbols];
        z /= kSymbols;
    }
    return id;
}

}  // namespace text_engine::detail
