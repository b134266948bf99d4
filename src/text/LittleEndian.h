#pragma once

// Little-endian integers and doubles in byte strings, for the stored text
// formats; private to the text content library.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace rv::text {

inline void appendU32(std::string &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xffu);
}

inline void appendI32(std::string &out, std::int32_t value)
{
    appendU32(out, static_cast<std::uint32_t>(value));
}

inline void appendDouble(std::string &out, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8)
        out += static_cast<char>((bits >> shift) & 0xffu);
}

// The callers have checked that the bytes are long enough.
inline std::uint32_t readU32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

inline std::int32_t readI32(std::string_view bytes)
{
    return static_cast<std::int32_t>(readU32(bytes));
}

inline double readDouble(std::string_view bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return std::bit_cast<double>(bits);
}

}  // namespace rv::text
