// The document controller's font selection, kept by the font selection.
#include "document/FontSelection.h"
#include "document/svgConverter.h"

FontSelection &svgConverter::fonts()
{
    return *m_fonts;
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
    m_fonts->refreshList(additionalFontsPath);
}

QString svgConverter::clearAdditionalFonts()
{
    return m_fonts->clearAdditional();
}

void svgConverter::markFontListStale()
{
    m_fonts->markListStale();
}

void svgConverter::applyRequestedFont(const QString &name)
{
    m_fonts->applyRequested(name);
}

void svgConverter::validateFontSelection(int origin)
{
    m_fonts->validate(origin);
}

bool svgConverter::fontSelectionUnavailable() const
{
    return m_fonts->unavailable().has_value();
}
