/*
 * Finds SVG stroke fonts in folders, maps their names to files and parses a font when it is first
 * asked for. scan() fills stems_ (names from file names) and alternatives_ (names from inside the
 * files), both under normalised keys, and the first file to take a name keeps it. find() turns a
 * name into a path through these maps and loadFont() turns the path into a parsed font held in
 * cache_. refresh() rebuilds the names when the face or its file changes, and also resets the
 * numbering that useFont() and fontIndex() hand out.
 */
#include "text_engine/FontRegistry.h"

#include "Logging.h"
#include "text_engine/Document.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace text_engine {

namespace {

// The default face that stored settings and projects name has no file here;
// the EMS script face stands in for it.
constexpr const char *kDefaultFaceName = "PlumoSpeculation";
// Looked up in stems_ as it stands, so it must already be in the form normalizeFontKey() produces.
constexpr const char *kDefaultFaceStandInKey = "emsallure";

struct StyleWord
{
    std::string_view word;
    bool italic;
};

// Tried longest first; a key equal to a word is never cut.
constexpr std::array<StyleWord, 23> kStyleWords {{
    {"thin", false},
    {"hairline", false},
    {"extralight", false},
    {"ultralight", false},
    {"light", false},
    {"book", false},
    {"regular", false},
    {"normal", false},
    {"roman", false},
    {"medium", false},
    {"semibold", false},
    {"demibold", false},
    {"bold", false},
    {"extrabold", false},
    {"ultrabold", false},
    {"black", false},
    {"heavy", false},
    {"condensed", false},
    {"cond", false},
    {"narrow", false},
    {"italic", true},
    {"oblique", true},
    {"it", true},
}};

struct FontFaceNames
{
    std::string family;
    std::string allowMatch;
};

void logFonts(const std::string &message)
{
    detail::logLine(detail::LogCategory::Fonts, message);
}

// Reads the names of the first font element only. An exception while loading counts as "not a
// font", so one broken file does not end the scan of its folder.
std::optional<FontFaceNames> probeFontFile(const std::string &path)
{
    try {
        const Document document = Document::load(path);
        if (!document.root().is_valid())
            return std::nullopt;
        const std::vector<Element> fonts = document.find_elements("font");
        if (fonts.empty())
            return std::nullopt;
        const Element face = fonts.front().first_child("font-face");
        return FontFaceNames {face.get("font-family"), face.get("allow-match")};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::string stemOf(const std::string &path)
{
    return fs::path(path).stem().string();
}

fs::path directoryOfFile(const fs::path &path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Compares the text of the paths without touching the disk: "a/./b.svg" equals "a/b.svg", but a
// symbolic link and its target count as different files.
bool samePath(const std::string &a, const std::string &b)
{
    return a == b || fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Fonts are cached by file, so a stem that moves to another file (the face's
// folder now comes first) never answers with the other file's font.
std::string cacheKey(const std::string &path)
{
    return fs::path(path).lexically_normal().string();
}

bool isRegularFile(const std::string &path)
{
    return !path.empty() && fs::is_regular_file(fs::status(path));
}

std::string duplicateMessage(
    const char *what, const std::string &name, const std::string &used, const std::string &ignored)
{
    return std::string("warning: ") + what + " \"" + name + "\": " + used + " (used), " + ignored
        + " (ignored)";
}

}  // namespace

// Drops blanks, hyphens and underscores and lowers ASCII letters only, so "EMS Allure" and
// "ems-allure" both give "emsallure". Other bytes, such as those of UTF-8 letters, stay as they
// are.
std::string normalizeFontKey(const std::string &name)
{
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

// HOME takes precedence over the password database; if neither gives a home directory, the path
// comes back unchanged.
std::string expandUserPath(const std::string &path)
{
    if (path.empty() || path.front() != '~')
        return path;
    std::string home;
    if (const char *variable = std::getenv("HOME")) {
        home = variable;
    } else if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        return path;
    }
    return home + path.substr(1);
}

// Returns the position of the name, new or known. Names that differ only in case or separators
// share one position, and the spelling added first is the one kept: after "EMS Allure", adding
// "ems-allure" stores nothing and returns the same position.
std::size_t FontNameList::add(const std::string &name)
{
    if (const auto exact = byName_.find(name); exact != byName_.end())
        return exact->second;
    const std::string key = normalizeFontKey(name);
    if (const auto keyed = byKey_.find(key); keyed != byKey_.end())
        return keyed->second;
    const std::size_t position = names_.size();
    names_.push_back(name);
    byName_.emplace(name, position);
    byKey_.emplace(key, position);
    return position;
}

bool FontNameList::contains(const std::string &name) const
{
    return byName_.contains(name) || byKey_.contains(normalizeFontKey(name));
}

void FontNameList::clear()
{
    names_.clear();
    byName_.clear();
    byKey_.clear();
}

// Members are initialised in the order of their declaration, so searchDirectories_ has to be
// declared before configuredDirectories_; otherwise it would copy a vector already moved from. No
// folder is read until a scan.
FontRegistry::FontRegistry(std::vector<std::string> directories)
    : searchDirectories_(directories)
    , configuredDirectories_(std::move(directories))
{ }

FontRegistry::FontRegistry(const std::string &directory)
    : FontRegistry(std::vector<std::string> {directory})
{ }

// Earlier entries win name conflicts, so their order is a priority. An entry that names a file
// stands for its whole folder, and one that does not exist is skipped. The alias comes after all
// folders so that a real font of that name takes precedence, and the entry list comes last because
// it is built from the finished stems_.
void FontRegistry::scan()
{
    for (const std::string &entry : searchDirectories_) {
        const fs::file_status status = fs::status(entry);
        if (fs::is_directory(status)) {
            scanFolder(entry);
        } else if (fs::is_regular_file(status)) {
            const fs::path folder = directoryOfFile(entry);
            if (fs::is_directory(fs::status(folder)))
                scanFolder(folder);
        }
    }
    addDefaultFaceAlias();
    rebuildFontEntries();
}

void FontRegistry::scanFolder(const fs::path &folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if ((extension == ".svg" || extension == ".SVG") && entry.is_regular_file())
            files.push_back(entry.path().string());
    }
    // Directory iteration has no defined order; sorting makes the winner among files with clashing
    // names the same on each run.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files)
        registerFile(file);
}

void FontRegistry::registerFile(const std::string &path)
{
    // The byte scan is a cheap filter ahead of the full document load in probeFontFile().
    if (!fileMayHoldFont(path)) {
        logFonts("skipped, no font element: " + path);
        return;
    }
    const std::optional<FontFaceNames> face = probeFontFile(path);
    if (!face) {
        logFonts("skipped, not a usable font: " + path);
        return;
    }
    const std::string stem = stemOf(path);
    const std::string key = normalizeFontKey(stem);
    // A later file with the same stem loses the stem and the display name, but its family and
    // allow-match names are still registered with its own path.
    const auto [registered, inserted] = stems_.try_emplace(key, path);
    if (!inserted && !samePath(registered->second, path))
        logFonts(duplicateMessage("duplicate font name", stem, registered->second, path));
    names_.add(stem);
    displayNames_.try_emplace(key, face->family.empty() ? stem : face->family);
    if (!face->family.empty() && normalizeFontKey(face->family) != key) {
        addAlternativeName(face->family, path);
        names_.add(face->family);
    }
    if (!face->allowMatch.empty()) {
        addAlternativeName(face->allowMatch, path);
        names_.add(face->allowMatch);
    }
}

void FontRegistry::addAlternativeName(const std::string &name, const std::string &path)
{
    const auto [registered, inserted] = alternatives_.try_emplace(normalizeFontKey(name), path);
    if (!inserted && !samePath(registered->second, path))
        logFonts(duplicateMessage("duplicate font name", name, registered->second, path));
}

void FontRegistry::claimName(PathMap &map, const std::string &name, const std::string &path)
{
    const auto [registered, inserted] = map.try_emplace(normalizeFontKey(name), path);
    if (!inserted && !samePath(registered->second, path))
        logFonts(duplicateMessage("font name already in use", name, registered->second, path));
}

void FontRegistry::addDefaultFaceAlias()
{
    const std::string key = normalizeFontKey(kDefaultFaceName);
    if (stems_.contains(key) || alternatives_.contains(key))
        return;
    const auto standIn = stems_.find(kDefaultFaceStandInKey);
    if (standIn == stems_.end())
        return;
    alternatives_.emplace(key, standIn->second);
    names_.add(kDefaultFaceName);
}

void FontRegistry::rebuildFontEntries()
{
    fontEntries_.clear();
    fontEntries_.reserve(stems_.size());
    for (const auto &[key, path] : stems_) {
        const auto display = displayNames_.find(key);
        const std::string stem = stemOf(path);
        fontEntries_.push_back({display != displayNames_.end() ? display->second : stem, stem});
    }
    std::sort(fontEntries_.begin(), fontEntries_.end(),
        [](const FontEntry &a, const FontEntry &b) { return a.name < b.name; });
}

std::string FontRegistry::lookupPath(const PathMap &map, const std::string &key) const
{
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

// Cuts style words off the end until none is left, then looks up only what remains.
// "emsallurebolditalic" loses "italic", then "bold"; as an italic word was cut, "emsallureitalic"
// is tried before "emsallure". Taking the longest word first matters: cutting "bold" from
// "extrabold" would leave a stray "extra". Returns an empty path if nothing was cut or found, and
// sets matchedKey only on a match.
std::string FontRegistry::matchStyleSuffix(
    const std::string &key, bool alternativesCount, std::string &matchedKey) const
{
    std::string base = key;
    bool cut = false;
    bool italic = false;
    for (;;) {
        const StyleWord *longest = nullptr;
        for (const StyleWord &style : kStyleWords) {
            if (style.word.size() < base.size() && base.ends_with(style.word)
                && (!longest || style.word.size() > longest->word.size()))
                longest = &style;
        }
        if (!longest)
            break;
        base.resize(base.size() - longest->word.size());
        cut = true;
        italic = italic || longest->italic;
    }
    if (!cut)
        return {};
    std::vector<std::string> candidates;
    if (italic)
        candidates.push_back(base + "italic");
    candidates.push_back(base);
    for (const std::string &candidate : candidates) {
        std::string path = lookupPath(stems_, candidate);
        if (path.empty() && alternativesCount)
            path = lookupPath(alternatives_, candidate);
        if (!path.empty()) {
            matchedKey = candidate;
            return path;
        }
    }
    return {};
}

// Tries the stem, then the alternative names, then the name without style words, and last
// defaultKey; noMatching goes straight to defaultKey. Once a name has matched, a file that fails
// to load gives null and not the default font. The pointer refers to an entry of cache_, so it
// dangles once refresh() erases that entry.
const StrokeFont *FontRegistry::find(const std::string &name)
{
    const std::string key = normalizeFontKey(name);
    if (!noMatching) {
        if (const auto stem = stems_.find(key); stem != stems_.end()) {
            if (const auto cached = cache_.find(cacheKey(stem->second)); cached != cache_.end())
                return &cached->second;
            return loadFont(stem->second);
        }
        if (altMatching) {
            if (const auto alternative = alternatives_.find(key); alternative != alternatives_.end())
                return loadFont(alternative->second);
        }
        std::string matchedKey;
        if (const std::string path = matchStyleSuffix(key, altMatching, matchedKey); !path.empty()) {
            logFonts("font \"" + name + "\" matched as \"" + matchedKey + "\" by style suffix");
            return loadFont(path);
        }
    }
    if (defaultKey.empty())
        return nullptr;
    // defaultKey is used without normalising, so it must be stored in normalised form. altMatching
    // has no effect on this lookup.
    std::string path = lookupPath(stems_, defaultKey);
    if (path.empty())
        path = lookupPath(alternatives_, defaultKey);
    return path.empty() ? nullptr : loadFont(path);
}

const StrokeFont *FontRegistry::loadFont(const std::string &path)
{
    const std::string stem = stemOf(path);
    const std::string key = normalizeFontKey(stem);
    // If another existing file already holds this stem, that file is loaded instead. The recursion
    // goes one level deep, because the second call finds its own path registered. If the holder
    // has vanished, the given path is used.
    if (const auto registered = stems_.find(key); registered != stems_.end()
        && !samePath(registered->second, path) && isRegularFile(registered->second)) {
        logFonts(duplicateMessage("font name already in use", stem, registered->second, path));
        return loadFont(registered->second);
    }
    if (const auto cached = cache_.find(cacheKey(path)); cached != cache_.end())
        return &cached->second;
    if (!isRegularFile(path))
        return nullptr;
    // A failed parse is not cached, so the next lookup tries the file again.
    std::optional<StrokeFont> parsed = parseSvgFont(path);
    if (!parsed)
        return nullptr;
    parsed->name = stem;
    if (!parsed->family.empty() && normalizeFontKey(parsed->family) != key) {
        claimName(alternatives_, parsed->family, path);
        names_.add(parsed->family);
    }
    if (!parsed->allowMatch.empty()) {
        claimName(alternatives_, parsed->allowMatch, path);
        names_.add(parsed->allowMatch);
    }
    // Moves the strings out of parsed, so the names above have to be claimed before this line.
    const StrokeFont *stored = &cache_.emplace(cacheKey(path), std::move(*parsed)).first->second;
    claimName(stems_, stem, path);
    names_.add(stem);
    return stored;
}

// Answers from the names alone: nothing is loaded, and noMatching, altMatching and defaultKey play
// no part.
bool FontRegistry::hasFont(const std::string &name) const
{
    const std::string key = normalizeFontKey(name);
    std::string matchedKey;
    return stems_.contains(key) || alternatives_.contains(key)
        || !matchStyleSuffix(key, true, matchedKey).empty();
}

std::vector<FontEntry> FontRegistry::fontList() const
{
    return fontEntries_;
}

std::vector<std::string> FontRegistry::allNames() const
{
    // Sorts a copy, because the order in names_ defines the positions that add() returns.
    std::vector<std::string> sorted = names_.names();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<std::string> FontRegistry::fontStems() const
{
    std::vector<std::string> stems;
    stems.reserve(stems_.size());
    for (const auto &entry : stems_)
        stems.push_back(stemOf(entry.second));
    std::sort(stems.begin(), stems.end());
    return stems;
}

// Gives the stem of the font that an alternative name leads to, as for the default face's alias.
// Empty if the name is itself a stem or is unknown.
std::string FontRegistry::fontIdStandingFor(const std::string &name) const
{
    const std::string key = normalizeFontKey(name);
    if (stems_.contains(key))
        return {};
    const std::string path = lookupPath(alternatives_, key);
    return path.empty() ? std::string() : stemOf(path);
}

std::string FontRegistry::resolveFace(const std::string &face) const
{
    if (face.empty())
        return {};
    // An existing file takes precedence over a font name. Style words are not cut here, unlike in
    // find().
    if (isRegularFile(face))
        return face;
    const std::string key = normalizeFontKey(face);
    std::string path = lookupPath(stems_, key);
    return path.empty() ? lookupPath(alternatives_, key) : path;
}

void FontRegistry::refresh(const std::string &faceAsGiven)
{
    const std::string face = expandUserPath(faceAsGiven);
    // With the same face, only the face's own file is checked. If it is unchanged, or the face
    // leads to no file, names, fonts and indexes all stay as they are.
    if (face == lastFace_) {
        const std::string resolved = resolveFace(face);
        if (resolved.empty() || fs::last_write_time(resolved) == lastFaceTime_)
            return;
        // The face's file changed: it is parsed again on the next lookup.
        cache_.erase(cacheKey(resolved));
    }

    // The maps keep the first entry for a key, so old names must go before the new scan. The used
    // fonts go too, since they may point at the cache entry just erased. The rest of cache_ stays,
    // as it is keyed by file and not by name.
    stems_.clear();
    alternatives_.clear();
    names_.clear();
    displayNames_.clear();
    fontEntries_.clear();
    usedFonts_.clear();
    usedIndex_.clear();
    nextIndex_ = 0;
    usedStarted_ = false;

    // Starting from the configured list keeps folders of earlier faces from piling up. The new
    // face's folder goes in front so that its files win name conflicts.
    searchDirectories_ = configuredDirectories_;
    const fs::file_status faceStatus = face.empty() ? fs::file_status() : fs::status(face);
    if (fs::is_regular_file(faceStatus))
        searchDirectories_.insert(searchDirectories_.begin(), directoryOfFile(face).string());
    else if (fs::is_directory(faceStatus))
        searchDirectories_.insert(searchDirectories_.begin(), face);

    scan();
    // Gives the face a name even if its extension is one that scanFolder() passes over.
    if (fs::is_regular_file(faceStatus))
        loadFont(face);

    lastFace_ = face;
    const std::string resolved = resolveFace(face);
    lastFaceTime_ = resolved.empty() ? fs::file_time_type {} : fs::last_write_time(resolved);
}

// Makes the font number 0 and does nothing more until refresh() resets the numbering. A name that
// finds no font leaves index 0 free for a later call.
void FontRegistry::useFont(const std::string &name)
{
    if (usedStarted_)
        return;
    const StrokeFont *font = find(name);
    if (!font)
        return;
    usedFonts_ = {font};
    usedIndex_ = {{font, 0}};
    nextIndex_ = 1;
    usedStarted_ = true;
}

// Numbers fonts in order of first use. The index belongs to the font and not to the name, so two
// names for one file share it. A name without a font gives 0, the same value as the first font.
std::int32_t FontRegistry::fontIndex(const std::string &name)
{
    if (!usedStarted_) {
        useFont(name);
        if (usedStarted_)
            return 0;
    }
    const StrokeFont *font = find(name);
    if (!font)
        return 0;
    if (const auto known = usedIndex_.find(font); known != usedIndex_.end())
        return known->second;
    // nextIndex_ equals the size of usedFonts_, which is what lets fontAt() use the index as a
    // position.
    const std::int32_t index = nextIndex_++;
    usedIndex_.emplace(font, index);
    usedFonts_.push_back(font);
    return index;
}

const StrokeFont *FontRegistry::fontAt(std::uint32_t index) const
{
    // The parameter is unsigned, so a negative index arrives as a huge value and gives null.
    return index < usedFonts_.size() ? usedFonts_[index] : nullptr;
}

// Follows the matching order of find() but only looks in cache_: it parses nothing and does not
// fall back to defaultKey. Null can therefore mean a known font that has not been loaded yet.
const StrokeFont *FontRegistry::loadedFont(const std::string &name) const
{
    if (noMatching)
        return nullptr;
    const std::string key = normalizeFontKey(name);
    std::string path = lookupPath(stems_, key);
    if (path.empty() && altMatching)
        path = lookupPath(alternatives_, key);
    if (path.empty()) {
        std::string matchedKey;
        path = matchStyleSuffix(key, altMatching, matchedKey);
    }
    if (path.empty())
        return nullptr;
    const auto cached = cache_.find(cacheKey(path));
    return cached == cache_.end() ? nullptr : &cached->second;
}

}  // namespace text_engine
