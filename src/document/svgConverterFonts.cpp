// The document controller's font selection, kept by the font selection.
#include "document/FontSelection.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

// Passes font requests on to FontSelection. Name lookups use its static functions and need no
// controller state, while refreshing, clearing, marking stale, applying and validating go through
// the one instance in d->fonts, so those calls build on each other's state.
FontSelection &svgConverter::fonts()
{
    return *d->fonts;
}

QStringList svgConverter::getAvailableFontNames(const QString &fontFace)
{
    return FontSelection::availableNames(fontFace);
}

QString svgConverter::getDefaultFontFace() const
{
    return FontSelection::defaultFace();
}

QString svgConverter::resolveDisplayName(const QString &name) const
{
    return FontSelection::displayName(name);
}

bool svgConverter::isAdditionalFont(const QString &displayName) const
{
    return FontSelection::isAdditional(displayName);
}

void svgConverter::refreshFontList(const QString &additionalFontsPath)
{
    d->fonts->refreshList(additionalFontsPath);
}

QString svgConverter::clearAdditionalFonts()
{
    return d->fonts->clearAdditional();
}

void svgConverter::markFontListStale()
{
    d->fonts->markListStale();
}

void svgConverter::applyRequestedFont(const QString &name)
{
    d->fonts->applyRequested(name);
}

void svgConverter::validateFontSelection(int origin)
{
    d->fonts->validate(origin);
}

// Just the presence of a value counts here; what unavailable() holds is dropped, so a caller that
// needs it must go through fonts().
bool svgConverter::fontSelectionUnavailable() const
{
    return d->fonts->unavailable().has_value();
}

}  // namespace rv::document
