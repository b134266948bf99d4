// The CRC-32 of the page cache files. zlib's table-driven CRC manages about
// 1 GB/s here, so every parked or read page of some megabytes paid several
// milliseconds for it; on processors with carry-less multiplication the bulk
// of the bytes is folded 64 at a time instead, giving the same CRC.
#include "document/PageSnapshotCodec.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rv::document {

namespace {

#if defined(__x86_64__)

// Constants of the bit-reflected CRC-32 polynomial: x^(k) mod P(x) for the
// fold distances of 512+64, 512, 128+64, 128 and 64 bits, then P(x) and the
// Barrett constant floor(x^64 / P(x)).
alignas(16) constexpr std::uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr std::uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr std::uint64_t kFold64[2] = {0x0163cd6124, 0x0000000000};
alignas(16) constexpr std::uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

#define RV_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

RV_CLMUL_TARGET inline __m128i load(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// One 128-bit lane moved forward by the distance its constants stand for,
// added to the data found there.
RV_CLMUL_TARGET inline __m128i fold(__m128i lane, __m128i constants, __m128i data)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), data);
}

// state is the inverted running CRC; size is a multiple of 16, at least 64.
RV_CLMUL_TARGET std::uint32_t foldBlocks(std::uint32_t state, const unsigned char *bytes, std::size_t size)
{
    __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x2 = load(bytes + 16);
    __m128i x3 = load(bytes + 32);
    __m128i x4 = load(bytes + 48);
    bytes += 64;
    size -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold512));
    for (; size >= 64; bytes += 64, size -= 64) {
        x1 = fold(x1, k, load(bytes));
        x2 = fold(x2, k, load(bytes + 16));
        x3 = fold(x3, k, load(bytes + 32));
        x4 = fold(x4, k, load(bytes + 48));
    }

    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kFold128));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    for (; size >= 16; bytes += 16, size -= 16)
        x1 = fold(x1, k, load(bytes));

    // 128 bits to 64.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x2b = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kFold64));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2b);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kBarrett));
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

#undef RV_CLMUL_TARGET

bool canFold()
{
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

}  // namespace

std::uint32_t crc32Continue(std::uint32_t crc, const void *data, std::size_t size)
{
    // zlib answers a null buffer with the initial value, dropping crc.
    if (size == 0)
        return crc;
    const auto *bytes = static_cast<const unsigned char *>(data);
#if defined(__x86_64__)
    if (size >= 64 && canFold()) {
        const std::size_t folded = size & ~std::size_t(15);
        crc = ~foldBlocks(~crc, bytes, folded);
        bytes += folded;
        size -= folded;
        if (size == 0)
            return crc;
    }
#endif
    return static_cast<std::uint32_t>(crc32_z(crc, bytes, static_cast<z_size_t>(size)));
}

std::uint32_t crc32Update(const QByteArray &bytes)
{
    return crc32Continue(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace rv::document
