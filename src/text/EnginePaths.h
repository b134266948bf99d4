#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

// Where the text engine's resources, the per-user settings and the fonts are.
// GUI thread only, like every function of the bridge.
namespace rv::text {

// The folder with "svg_fonts" and the built-in "strokefont_conf.toml"; empty
// when none exists.
QString engineResourcesDir();
// The per-user folder (created when missing).
QString userDataDir();
QString builtinConfigPath();
QString userConfigPath();

// A private copy of the built-in fonts, kept for the process's lifetime so
// that the engine never reads files an update may be replacing; empty when it
// can't be made (a failed copy is tried again on the next call).
QString builtinFontsDir();
// Copies the SVG font files (suffix "svg" in any case, written as ".svg") of
// one folder into another.
bool copySvgFonts(const QString &sourceDir, const QString &targetDir);

// The font folders handed to the engine: the built-in copy, then each
// additional location that exists as a folder or a file.
std::vector<std::string> fontDirectories(const std::vector<std::string> &additionalLocations);

// The user's additional fonts path (a folder or one font file); empty clears
// it. Leaves the engine alone: the next sharedEngine() call rebuilds it when
// the usable folders changed.
void setAdditionalFontPath(const std::string &path);
// The same, and announces a new font generation when the path changed.
void updateAdditionalFontPath(const std::string &path);
const std::vector<std::string> &additionalFontLocations();

// For tests: forgets the engine, the font copy, the additional path, the
// loaded configuration and the font names, and looks for resources in the
// given folder (empty: none) instead of the usual places; nullopt restores
// the usual places.
void resetForTests(const std::optional<QString> &resourcesDir);

}  // namespace rv::text
