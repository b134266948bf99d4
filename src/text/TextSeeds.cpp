/*
 * Makes the seeds for handwriting variation and the hashes by which callers notice changed inputs.
 * The key functions join their values into one text with KeyText and hash it, so both the choice
 * and the order of the values define a key; changing either changes the keys. Random seeds and row
 * seeds share the same lowest value, which keeps 0 and 1 free.
 */
#include "text/TextSeeds.h"

#include "base/NumberText.h"
#include "text/EnginePaths.h"
#include "text/FontNames.h"
#include "text/SharedEngine.h"

#include <array>
#include <random>
#include <string_view>

namespace rv::text {

namespace {

constexpr std::int32_t kLowestSeed = 2;
constexpr std::int32_t kHighestSeed = 2147483647;

// The key text of a fingerprint. Numbers are the program's number text so
// that the process locale (a decimal comma) never changes a key.
class KeyText
{
public:
    KeyText &add(std::string_view text)
    {
        text_ += text;
        return *this;
    }
    KeyText &add(bool value) { return add(std::string_view(value ? "1" : "0")); }
    KeyText &add(std::int32_t value) { return add(std::string_view(rv::base::formatInteger(value))); }
    KeyText &add(double value)
    {
        // Six decimals are kept, so values that differ only beyond them give the same key.
        rv::base::appendFixedDecimals(text_, 6, value);
        return *this;
    }
    // The bar keeps neighbours apart: 1 and 23 give "1|23", 12 and 3 give "12|3". The string_view
    // is needed because a bare literal would pick the bool overload and add "1".
    template <typename T> KeyText &then(const T &value) { return add(std::string_view("|")).add(value); }

    // 32-bit FNV-1a.
    std::uint32_t hash() const
    {
        std::uint32_t h = 2166136261u;
        for (const char c : text_) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return h;
    }

private:
    std::string text_;
};

std::string engineFontName(const TextRenderRequest &request)
{
    return request.fontSelection.empty() ? "PlumoSpeculation" : internalFontName(request.fontSelection);
}

}  // namespace

std::int32_t newRandomSeed()
{
    // One generator per thread, seeded on first use, so that no lock is needed.
    thread_local std::mt19937 generator {std::random_device {"/dev/urandom"}()};
    std::uniform_int_distribution<std::int32_t> seeds(kLowestSeed, kHighestSeed);
    return seeds(generator);
}

std::int32_t rowSeed(std::int32_t seed, std::int32_t row)
{
    // The seed fills the upper 32 bits and the row the lower. Without the unsigned casts a
    // negative row would spread its sign over the seed.
    std::uint64_t x = (std::uint64_t(std::uint32_t(seed)) << 32) | std::uint32_t(row);
    // One SplitMix64 step.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    const auto value = std::int32_t(x & 0x7FFFFFFFull);
    // The mask leaves 0 to 2147483647, and 0 and 1 move up to 2 and 3.
    return value < kLowestSeed ? value + 2 : value;
}

std::uint32_t resolvedContentKey(const TextRenderRequest &request, std::int32_t row, bool signatureFlag)
{
    const text_engine::RenderOptions &config = loadedEngineConfig();
    KeyText key;
    key.add(engineFontName(request))
        .then(request.dataMergeEnabled)
        .then(row)
        .then(request.stripWhitespace)
        .then(config.script_enable)
        .then(config.script_mistakes);
    // Only the presence of a signature counts here, not its drawing.
    if (signatureFlag && !request.signature.empty())
        key.add(std::string_view("|sig"));
    return key.hash();
}

std::uint32_t fontSetupHash(const TextRenderRequest &request)
{
    loadEngineConfig();
    KeyText key;
    key.add(engineFontName(request)).then(!request.signature.empty()).then(request.signatureFieldsAllowed);
    std::vector<std::string> additional;
    if (!request.additionalFontsPath.empty())
        additional.push_back(request.additionalFontsPath);
    // The folders enter in the order given, so the same folders in another order give another
    // hash.
    for (const std::string &dir : fontDirectories(additional))
        key.then(std::string_view(dir));
    return key.hash();
}

std::string renderSettingsFingerprintWith(const TextRenderRequest &request, const std::string &extra)
{
    KeyText key;
    // Unlike the two keys above, this one takes in the signature's full text, so a changed drawing
    // changes the fingerprint.
    key.add(std::string_view(request.fontSelection))
        .then(std::string_view(request.additionalFontsPath))
        .then(request.letterSpacing)
        .then(request.wordSpacing)
        .then(request.overflow)
        .then(request.breakPolicy)
        .then(request.defectsEnabled)
        .then(request.defectLeading)
        .then(request.defectBaseline)
        .then(request.defectIndent)
        .then(request.defectKerning)
        .then(request.defectLetterSize)
        .then(request.defectScrunch)
        .then(request.enabled)
        .then(request.signatureScale)
        .then(request.signatureAspect)
        .then(std::string_view(request.signature))
        .then(request.signatureFieldsAllowed)
        .then(std::string_view(extra));
    std::array<char, 9> hex {};
    const std::uint32_t hash = key.hash();
    // The highest four bits come first and leading zeros stay: 0x1A2B gives "00001a2b".
    for (int i = 7; i >= 0; --i)
        hex[std::size_t(7 - i)] = "0123456789abcdef"[(hash >> (4 * i)) & 0xF];
    return std::string(hex.data(), 8);
}

std::string renderSettingsFingerprint(const TextRenderRequest &request)
{
    return renderSettingsFingerprintWith(request, {});
}

}  // namespace rv::text
