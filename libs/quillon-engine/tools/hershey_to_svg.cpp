// Converts the Hershey fonts of Debian's hershey-fonts-data (.jhf files) into
// the single-stroke SVG fonts the text engine ships.
//
// Usage: hershey_to_svg <folder of .jhf files> <output folder>
//
// A .jhf glyph is: columns 1-5 a glyph number, 6-8 the count of coordinate
// pairs (the first pair included), then the pairs, each coordinate a
// character whose distance from 'R' is the value. The first pair holds the
// left and right bearings; " R" lifts the pen. y grows downwards, with the
// baseline at 9 and the tops of capitals at -12. The files hold the printable
// ASCII characters from the space on, one glyph each.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One font to convert: file is the input name without .jhf, engineName becomes both the output
// file name and the font id, and displayName the font family.
struct HersheySource
{
    const char *engineName;
    const char *displayName;
    const char *file;
};

constexpr HersheySource kFonts[] = {
    {"HersheySans1", "Hershey Sans 1-stroke", "futural"},
    {"HersheySansMed", "Hershey Sans medium", "futuram"},
    {"HersheyScript1", "Hershey Script 1-stroke", "scripts"},
    {"HersheyScriptMed", "Hershey Script medium", "scriptc"},
    {"HersheySerifMed", "Hershey Serif medium", "timesr"},
    {"HersheySerifMedItalic", "Hershey Serif medium italic", "timesi"},
    {"HersheySerifBold", "Hershey Serif bold", "timesrb"},
    {"HersheySerifBoldItalic", "Hershey Serif bold italic", "timesib"},
    {"HersheyGothEnglish", "Hershey Gothic English", "gothiceng"},
    {"HersheyGothGerman", "Hershey Gothic German", "gothicger"},
    {"HersheyGothItalian", "Hershey Gothic Italian", "gothicita"},
};

// The glyph number in a record is not used: its position gives the character. A file must
// therefore hold at least 95 records, for codes 32 to 126 in order.
constexpr int kFirstCodePoint = 32;
constexpr int kLastCodePoint = 126;
constexpr int kBaseline = 9;
// 32 Hershey units to the em: capitals (21 units) stand 656.25 font units tall.
constexpr double kUnitsPerEm = 1000.0;
// One Hershey unit is 31.25 font units.
constexpr double kScale = kUnitsPerEm / 32.0;
constexpr int kCapHeight = kBaseline + 12;
// Ascent 25 and descent -7 together span the 32 units of the em, written out as 781.25 and
// -218.75.
constexpr int kAscent = kBaseline + 16;
constexpr int kDescent = kBaseline - 16;

// Hershey units with 'R' already subtracted; y still grows downwards.
struct Point
{
    int x;
    int y;
};

// The bearings are x positions, not widths: the advance is right - left, and pathData shifts the
// strokes by left so that the glyph starts at 0.
struct HersheyGlyph
{
    int left = 0;
    int right = 0;
    // Pen-down runs.
    std::vector<std::vector<Point>> strokes;
};

std::string number(double value)
{
    // to_chars writes the shortest digits that read back as the same value, with a point in any
    // locale. 32 characters are enough for any double in that form.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads one glyph record; long records may run over several lines.
bool readGlyph(std::istream &in, HersheyGlyph &glyph, std::string &error)
{
    std::string line;
    // Blank lines before a record are skipped. The carriage return goes first, so a line holding
    // nothing else counts as blank.
    while (line.empty()) {
        if (!std::getline(in, line)) {
            error = "the file ends before the glyph";
            return false;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    if (line.size() < 8) {
        error = "a glyph line is shorter than its header";
        return false;
    }
    int pairs = 0;
    const std::string_view count = std::string_view(line).substr(5, 3);
    // The count is padded with spaces, which from_chars doesn't skip: "  9" is read from its third
    // character.
    const std::size_t digits = count.find_first_not_of(' ');
    if (digits == std::string_view::npos
        || std::from_chars(count.data() + digits, count.data() + count.size(), pairs).ec != std::errc()
        || pairs < 1) {
        error = "a glyph has no pair count";
        return false;
    }
    std::string coordinates = line.substr(8);
    // Each pair takes two characters, so a count of 40 draws in further lines until 80 are there.
    while (coordinates.size() < static_cast<std::size_t>(pairs) * 2) {
        std::string more;
        if (!std::getline(in, more)) {
            error = "a glyph ends before its last pair";
            return false;
        }
        if (!more.empty() && more.back() == '\r')
            more.pop_back();
        coordinates += more;
    }
    glyph = HersheyGlyph {};
    // 'J' gives -8 and 'Z' gives 8, an advance of 16 units or 500 font units.
    glyph.left = coordinates[0] - 'R';
    glyph.right = coordinates[1] - 'R';
    std::vector<Point> run;
    // Pair 0 holds the bearings, so the strokes start at pair 1.
    for (int i = 1; i < pairs; ++i) {
        const char x = coordinates[static_cast<std::size_t>(i) * 2];
        const char y = coordinates[static_cast<std::size_t>(i) * 2 + 1];
        // Has to be tested before the subtraction, which would turn the pen lift into a point at
        // -50, 0.
        if (x == ' ' && y == 'R') {
            if (!run.empty())
                glyph.strokes.push_back(std::move(run));
            // A moved-from vector has no specified content, so it is cleared before the next run.
            run.clear();
            continue;
        }
        run.push_back({x - 'R', y - 'R'});
    }
    // The last run has no pen lift after it and is stored here.
    if (!run.empty())
        glyph.strokes.push_back(std::move(run));
    return true;
}

std::string pathData(const HersheyGlyph &glyph)
{
    std::string d;
    for (const std::vector<Point> &stroke : glyph.strokes) {
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            if (!d.empty())
                d += ' ';
            d += i == 0 ? "M " : "L ";
            // Moves the left bearing to 0 and turns y upwards from the baseline: with left at -8,
            // the point -4, -12 becomes 125, 656.25.
            d += number((stroke[i].x - glyph.left) * kScale);
            d += ' ';
            d += number((kBaseline - stroke[i].y) * kScale);
        }
    }
    return d;
}

// The result goes into an attribute in double quotes, where an apostrophe and '>' may stand as
// they are.
std::string escapedCharacter(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '"':
        return "&quot;";
    default:
        return std::string(1, c);
    }
}

bool convert(const HersheySource &font, std::istream &in, std::ostream &out, std::string &error)
{
    // The whole font is read before anything is written, so a broken record produces no output at
    // all.
    std::vector<HersheyGlyph> glyphs;
    for (int codePoint = kFirstCodePoint; codePoint <= kLastCodePoint; ++codePoint) {
        HersheyGlyph glyph;
        if (!readGlyph(in, glyph, error))
            return false;
        glyphs.push_back(std::move(glyph));
    }
    const HersheyGlyph &space = glyphs.front();
    // The advance of the space also serves as the default for the font and for missing glyphs.
    const std::string spaceAdvance = number((space.right - space.left) * kScale);

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\">\n"
        << "<!-- " << font.displayName << ", converted from " << font.file << ".jhf of hershey-fonts-data.\n"
        << "The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n"
        << "U. S. National Bureau of Standards. The format of the Font data in this distribution\n"
        << "was originally created by James Hurt, Cognition, Inc. -->\n"
        << "<defs>\n"
        << "<font id=\"" << font.engineName << "\" horiz-adv-x=\"" << spaceAdvance << "\">\n"
        << "<font-face font-family=\"" << font.displayName << "\" units-per-em=\"" << number(kUnitsPerEm)
        << "\" ascent=\"" << number(kAscent * kScale) << "\" descent=\"" << number(kDescent * kScale)
        << "\" cap-height=\"" << number(kCapHeight * kScale) << "\"/>\n"
        << "<missing-glyph horiz-adv-x=\"" << spaceAdvance << "\"/>\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const HersheyGlyph &glyph = glyphs[i];
        out << "<glyph unicode=\"" << escapedCharacter(static_cast<char>(kFirstCodePoint + i))
            << "\" horiz-adv-x=\"" << number((glyph.right - glyph.left) * kScale) << "\"";
        const std::string d = pathData(glyph);
        // A glyph without strokes, such as the space, gets an advance but no path.
        if (!d.empty())
            out << " d=\"" << d << "\"";
        out << "/>\n";
    }
    out << "</font>\n</defs>\n</svg>\n";
    return true;
}

// Written beside the target and renamed over it once complete.
bool writeFont(const HersheySource &font, const fs::path &inputFolder, const fs::path &outputFolder)
{
    const fs::path input = inputFolder / (std::string(font.file) + ".jhf");
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "hershey_to_svg: cannot read " << input.string() << '\n';
        return false;
    }
    std::ostringstream svg;
    std::string error;
    if (!convert(font, in, svg, error)) {
        std::cerr << "hershey_to_svg: " << input.string() << ": " << error << '\n';
        return false;
    }
    const fs::path target = outputFolder / (std::string(font.engineName) + ".svg");
    const fs::path partial = fs::path(target.string() + ".part");
    {
        // Binary mode keeps the line ends the same on every platform.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << svg.str();
        // Closed before the test, so that an error in writing out the last buffered data is
        // noticed as well.
        out.close();
        if (!out) {
            std::cerr << "hershey_to_svg: cannot write " << partial.string() << '\n';
            std::error_code ignored;
            // The error_code form doesn't throw, so a failed clean-up doesn't replace the error
            // already reported.
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code renameError;
    fs::rename(partial, target, renameError);
    if (renameError) {
        std::cerr << "hershey_to_svg: cannot replace " << target.string() << ": " << renameError.message()
                  << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: hershey_to_svg <folder of .jhf files> <output folder>\n";
        return 2;
    }
    const fs::path inputFolder = argv[1];
    const fs::path outputFolder = argv[2];
    bool ok = true;
    // writeFont stands before && so that it runs for each font even after one has failed; the
    // other way round, the first failure would skip the rest.
    for (const HersheySource &font : kFonts)
        ok = writeFont(font, inputFolder, outputFolder) && ok;
    // 0 means that all fonts were written, 1 that at least one failed; 2 above is kept for wrong
    // arguments.
    return ok ? 0 : 1;
}
