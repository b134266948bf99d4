#pragma once

#include "text/TextRenderRequest.h"

#include <cstdint>
#include <string>

// Seeds of handwriting variations and the keys that tell when a render's
// inputs changed. Seeds run from 2 to 2147483647: the document controller
// reads 0 as "no seed yet" and the engine reads 1 as "seed from the clock".
namespace rv::text {

std::int32_t newRandomSeed();
// Stable per (seed, row); neighbouring rows give unrelated values.
std::int32_t rowSeed(std::int32_t seed, std::int32_t row);

// Cache keys. The seed, the merge facts and the CSV fields take no part;
// callers add what they need through `extra` or keys of their own.
std::uint32_t resolvedContentKey(const TextRenderRequest &request, std::int32_t row, bool signatureFlag);
std::uint32_t fontSetupHash(const TextRenderRequest &request);
// Eight lower-case hex digits.
std::string renderSettingsFingerprint(const TextRenderRequest &request);
std::string renderSettingsFingerprintWith(const TextRenderRequest &request, const std::string &extra);

}  // namespace rv::text
