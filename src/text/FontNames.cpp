/*
 * Translates between the font names offered to the user and the ids the engine uses, and tells
 * whether a font can be used. availableFontNames() asks the shared engine and refills the two name
 * maps and the additional-font set in the bridge state; the lookups read them, so before its first
 * success names pass through unchanged. Exceptions from the engine are logged and replaced by a
 * fallback result. The table of known families is fixed and doesn't depend on the engine.
 */
#include "text/FontNames.h"

#include "gcodecore/svg/SvgLog.h"
#include "text/BridgeState.h"
#include "text/EnginePaths.h"
#include "text/SharedEngine.h"

#include "text_engine/FontRegistry.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <exception>

namespace rv::text {

using detail::state;

namespace {

std::string mapped(const std::unordered_map<std::string, std::string> &map, const std::string &name)
{
    const auto found = map.find(name);
    return found != map.end() ? found->second : name;
}

// The folder the additional path names: itself, or a font file's folder.
std::string additionalFolderOf(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    return info.isDir() ? path : info.absolutePath().toStdString();
}

// A font is marked when its stem is in the user's folder and in no built-in one, so a user's copy
// of a built-in face stays unmarked. Stems and ids are compared in normalised form, but the set
// keeps the offered name, because isAdditionalFont() is asked with that.
void markAdditionalFonts(const std::vector<text_engine::FontEntry> &entries, const std::string &path)
{
    auto &additional = state().additionalFonts;
    additional.clear();
    if (path.empty())
        return;
    const std::unordered_set<std::string> extraStems = svgFontStemsIn(additionalFolderOf(path));
    std::unordered_set<std::string> builtinStems;
    // With no additional locations the list holds at most the built-in copy.
    for (const std::string &dir : fontDirectories({}))
        builtinStems.merge(svgFontStemsIn(dir));
    for (const text_engine::FontEntry &entry : entries) {
        const std::string key = text_engine::normalizeFontKey(entry.id);
        if (extraStems.contains(key) && !builtinStems.contains(key))
            additional.insert(entry.name);
    }
}

}  // namespace

std::vector<std::string> availableFontNames(const std::string &additionalPath)
{
    auto &bridge = state();
    try {
        // Fetched before the maps are cleared: if this call throws, the previous name maps stay in
        // use and only the additional-font set is emptied.
        const std::vector<text_engine::FontEntry> entries = sharedEngine().fontNames(additionalPath);
        bridge.offeredToEngine.clear();
        bridge.engineToOffered.clear();
        bridge.offeredToEngine.reserve(entries.size());
        bridge.engineToOffered.reserve(entries.size());
        std::vector<std::string> names;
        names.reserve(entries.size());
        for (const text_engine::FontEntry &entry : entries) {
            // If two entries share a name, the later id wins in the map, while the returned list
            // shows the name twice.
            bridge.offeredToEngine[entry.name] = entry.id;
            bridge.engineToOffered[entry.id] = entry.name;
            names.push_back(entry.name);
        }
        markAdditionalFonts(entries, additionalPath);
        return names;
    } catch (const std::exception &e) {
        qCWarning(rvsvgcore::logSvg).noquote() << "Failed to get font names:" << e.what();
        bridge.additionalFonts.clear();
        return {};
    }
}

std::string internalFontName(const std::string &name)
{
    return mapped(state().offeredToEngine, name);
}

std::string displayFontName(const std::string &name)
{
    const auto &offered = state().engineToOffered;
    // A known id is answered from the map without asking the engine.
    if (const auto found = offered.find(name); found != offered.end())
        return found->second;
    // A name that stands for another font (the default face's alias) shows
    // as the font that draws, so the picker names what the plotter gets.
    try {
        if (const auto standIn = offered.find(sharedEngine().fontIdStandingFor(name)); standIn != offered.end())
            return standIn->second;
    } catch (const std::exception &e) {
        qCWarning(rvsvgcore::logSvg).noquote() << "Failed to look up the font" << QString::fromStdString(name) + ":"
                                               << e.what();
    }
    return name;
}

bool isAdditionalFont(const std::string &offeredName)
{
    return state().additionalFonts.contains(offeredName);
}

bool isFontAvailable(const std::string &selection)
{
    try {
        // An existing font file is accepted before the engine is needed at all.
        if (QFileInfo(QString::fromStdString(text_engine::expandUserPath(selection))).isFile())
            return true;
        const text_engine::TextEngine &engine = sharedEngine();
        // The mapped name is tried first; the selection as given is the second chance when the map
        // leads to a font the engine doesn't have.
        return engine.hasFont(internalFontName(selection)) || engine.hasFont(selection);
    } catch (const std::exception &e) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "Font availability unknown for" << QString::fromStdString(selection) + ":" << e.what();
        return true;
    }
}

std::unordered_set<std::string> svgFontStemsIn(const std::string &folder)
{
    std::unordered_set<std::string> stems;
    // Subfolders are not searched, since the iterator gets no Subdirectories flag. A missing
    // folder gives an empty set.
    QDirIterator entries(QString::fromStdString(folder), QDir::Files);
    while (entries.hasNext()) {
        const QFileInfo file(entries.next());
        // The stem is cut the same way as in copySvgFonts(), at the last dot, so a font and its
        // private copy end up with the same key.
        if (file.suffix().toLower() == QLatin1String("svg"))
            stems.insert(text_engine::normalizeFontKey(file.completeBaseName().toStdString()));
    }
    return stems;
}

namespace {

// Two faces, each in its display and its engine spelling. Other Hershey faces, such as "Hershey
// Sans medium", are in the table below but don't match here.
constexpr std::array<std::string_view, 4> kHersheyNames {
    "Hershey Sans 1-stroke", "Hershey Script 1-stroke", "HersheySans1", "HersheyScript1"};

}  // namespace

bool isHersheyFontName(std::string_view name)
{
    return std::find(kHersheyNames.begin(), kHersheyNames.end(), name) != kHersheyNames.end();
}

// This name and defaultFontInternalName() repeat the first row of fontDisplayNameTable(), and both
// are also in kHersheyNames; a rename has to change all of these together.
std::string defaultFontDisplayName()
{
    return "Hershey Sans 1-stroke";
}

std::string defaultFontInternalName()
{
    return "HersheySans1";
}

// Built on the first call and never changed, so the returned reference stays valid while the
// program runs.
const std::vector<FontTableEntry> &fontDisplayNameTable()
{
    // The shipped single-stroke families sit between the first two Hershey
    // faces and the others, in alphabetical order of their engine names;
    // "PlumoSpeculation" is the default face the font registry resolves.
    static const std::vector<FontTableEntry> table {
        {"HersheySans1", "Hershey Sans 1-stroke"},
        {"HersheyScript1", "Hershey Script 1-stroke"},
        {"EMSAllure", "EMS Allure"},
        {"EMSElfin", "EMS Elfin"},
        {"EMSFelix", "EMS Felix"},
        {"EMSNixish", "EMS Nixish"},
        {"EMSNixishItalic", "EMS Nixish Italic"},
        {"EMSOsmotron", "EMS Osmotron"},
        {"EMSReadability", "EMS Readability"},
        {"EMSReadabilityItalic", "EMS Readability Italic"},
        {"EMSTech", "EMS Tech"},
        {"PlumoSpeculation", "Plumo Speculation"},
        {"HersheyGothEnglish", "Hershey Gothic English"},
        {"HersheyGothGerman", "Hershey Gothic German"},
        {"HersheyGothItalian", "Hershey Gothic Italian"},
        {"HersheySansMed", "Hershey Sans medium"},
        {"HersheyScriptMed", "Hershey Script medium"},
        {"HersheySerifBold", "Hershey Serif bold"},
        {"HersheySerifBoldItalic", "Hershey Serif bold italic"},
        {"HersheySerifMed", "Hershey Serif medium"},
        {"HersheySerifMedItalic", "Hershey Serif medium italic"},
    };
    return table;
}

// "EMSTech" and "EMS Tech" both find the same row, but "ems tech" finds none, because case and
// spaces count. The caller gets a copy of the row.
std::optional<FontTableEntry> findFontTableEntry(std::string_view name)
{
    for (const FontTableEntry &entry : fontDisplayNameTable()) {
        if (entry.engineName == name || entry.displayName == name)
            return entry;
    }
    return std::nullopt;
}

}  // namespace rv::text
