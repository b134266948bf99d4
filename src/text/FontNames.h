#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The fonts as the user sees them (offered names) and as the engine knows
// them (family names, the font files' stems). GUI thread only.
namespace rv::text {

// Asks the engine for its fonts (with the additional path) and rebuilds the
// two name maps and the set of fonts that only the additional path provides.
// Empty on failure, with a warning.
std::vector<std::string> availableFontNames(const std::string &additionalPath);
// The engine name of an offered name; other names come back unchanged.
std::string internalFontName(const std::string &name);
// The offered name of an engine name, or of the font a name stands for (the
// default face's alias); other names come back unchanged.
std::string displayFontName(const std::string &name);
bool isAdditionalFont(const std::string &offeredName);
// An existing font file or a font the engine has. True when the engine can't
// be asked, so a selection is never refused for that.
bool isFontAvailable(const std::string &selection);
// Normalised stems of the SVG font files of one folder.
std::unordered_set<std::string> svgFontStemsIn(const std::string &folder);

struct FontTableEntry
{
    std::string engineName;
    std::string displayName;

    friend bool operator==(const FontTableEntry &, const FontTableEntry &) = default;
};

bool isHersheyFontName(std::string_view name);
std::string defaultFontDisplayName();
std::string defaultFontInternalName();
// The known single-stroke families in the order the font pickers list them.
const std::vector<FontTableEntry> &fontDisplayNameTable();
// The first row whose engine name or display name is exactly `name`.
std::optional<FontTableEntry> findFontTableEntry(std::string_view name);

}  // namespace rv::text
