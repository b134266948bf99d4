/*
 * Loads a fixed list of font files into the application font database and collects the names that
 * fail, so one missing file does not stop the others.
 */
#include "app/BundledFonts.h"

#include <QFont>
#include <QFontDatabase>

#include <array>

namespace rv::app {

namespace {

constexpr std::array<const char *, 5> kFontFiles {
    "OpenSans-Regular.ttf",
    "OpenSans-Semibold.ttf",
    "OpenSans-Bold.ttf",
    "SourceCodePro-Regular.ttf",
    "RivvelSymbols-Regular.ttf",
};

}  // namespace

QStringList registerBundledFonts(const QString &folder)
{
    QStringList failed;
    for (const char *file : kFontFiles) {
        const QString name = QLatin1String(file);
        // addApplicationFont returns -1 on failure and an id from 0 upwards on success.
        if (QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + name) < 0)
            failed.append(name);
    }
    // The symbols the text fonts lack are drawn from the symbol font.
    const QString symbols = QStringLiteral("Rivvel Symbols");
    // Substitution goes by family name, not by file name.
    QFont::insertSubstitution(QStringLiteral("Open Sans"), symbols);
    QFont::insertSubstitution(QStringLiteral("Source Code Pro"), symbols);
    return failed;
}

}  // namespace rv::app
