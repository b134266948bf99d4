#pragma once

// The single-stroke SVG fonts of a list of font folders: found by a cheap
// scan, registered under their file stems and the names their font-face
// declares, parsed when first asked for and kept.

#include "text_engine/StrokeFont.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace text_engine {

// Drops every space, "-" and "_" and lowers A-Z; other bytes stay, so
// "Roboto Bold", "roboto-bold" and "ROBOTO_BOLD" share one key.
std::string normalizeFontKey(const std::string &name);

// A leading "~" becomes the home folder (HOME when set, else the password
// database's); other paths are returned unchanged.
std::string expandUserPath(const std::string &path);

// A cheap look at the file's first bytes: false only when it surely holds no
// SVG font element. A file that can't be opened may hold one.
bool fileMayHoldFont(const std::string &path);

// One line of the font list shown to users.
struct FontEntry
{
    // The font-face family, or the stem when that is empty.
    std::string name;
    // The file's stem, under which the file is registered.
    std::string id;
};

// Every name registered so far, as written and in registration order; a name
// whose exact text or key is present is not added again.
class FontNameList
{
public:
    std::size_t add(const std::string &name);
    bool contains(const std::string &name) const;
    const std::vector<std::string> &names() const { return names_; }
    void clear();

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<std::string, std::size_t> byKey_;
};

class FontRegistry
{
public:
    explicit FontRegistry(std::vector<std::string> directories);
    explicit FontRegistry(const std::string &directory);

    // Registers the fonts of the search folders; only adds.
    void scan();
    // Rebuilds the registry when the face (a font file, a folder or a family
    // name) differs from the last one or its file changed.
    void refresh(const std::string &face);

    // Null when nothing matches, or when the matched file fails to load.
    const StrokeFont *find(const std::string &name);
    const StrokeFont *loadFont(const std::string &path);
    bool hasFont(const std::string &name) const;
    // The id (file stem) of the font a name other than a font's own stem
    // stands for, such as the default face's alias; empty for any other name.
    std::string fontIdStandingFor(const std::string &name) const;

    std::vector<FontEntry> fontList() const;
    std::vector<std::string> allNames() const;
    std::vector<std::string> fontStems() const;

    // The fonts of the current document by small indices; the default font,
    // entered by useFont, is index 0.
    void useFont(const std::string &name);
    std::int32_t fontIndex(const std::string &name);
    const StrokeFont *fontAt(std::uint32_t index) const;
    // Only a font already loaded; never loads.
    const StrokeFont *loadedFont(const std::string &name) const;

    // Written by the engine before each render.
    std::string defaultKey;
    bool noMatching = false;
    bool altMatching = true;

private:
    using PathMap = std::unordered_map<std::string, std::string>;

    void scanFolder(const std::filesystem::path &folder);
    void registerFile(const std::string &path);
    void addAlternativeName(const std::string &name, const std::string &path);
    void claimName(PathMap &map, const std::string &name, const std::string &path);
    void addDefaultFaceAlias();
    void rebuildFontEntries();
    std::string matchStyleSuffix(
        const std::string &key, bool alternativesCount, std::string &matchedKey) const;
    std::string resolveFace(const std::string &face) const;
    std::string lookupPath(const PathMap &map, const std::string &key) const;

    std::vector<std::string> searchDirectories_;
    const std::vector<std::string> configuredDirectories_;
    FontNameList names_;
    PathMap stems_;
    PathMap alternatives_;
    // File path (lexically normal) → its font. Node-based: a font handed out
    // stays put until its entry is erased.
    std::unordered_map<std::string, StrokeFont> cache_;
    std::vector<const StrokeFont *> usedFonts_;
    std::unordered_map<const StrokeFont *, std::int32_t> usedIndex_;
    std::int32_t nextIndex_ = 0;
    bool usedStarted_ = false;
    std::vector<FontEntry> fontEntries_;
    // Stem key → the name the font list shows for it.
    std::unordered_map<std::string, std::string> displayNames_;
    std::string lastFace_;
    std::filesystem::file_time_type lastFaceTime_ {};
};

}  // namespace text_engine
