// Font selection: the fonts the text engine offers, fonts named from outside,
// and the record of a selected font that can't be rendered.
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/EnginePaths.h"
#include "text/FontNames.h"
#include "text/SharedEngine.h"

namespace {

// A font name that reads as a path would make the engine load a file of the
// requester's choosing.
bool looksLikePath(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

}  // namespace

void svgConverter::connectFontSettings()
{
    connect(
        m_settings, &JSettings::textFontSelectionChanged, this, [this] { validateFontSelection(Selection); });
    connect(m_settings, &JSettings::textAdditionalFontsPathChanged, this,
        [this] { validateFontSelection(Selection); });
}

QStringList svgConverter::getAvailableFontNames(const QString &fontFace)
{
    QStringList names;
    for (const std::string &name : textbridge::availableFontNames(fontFace.toStdString()))
        names << QString::fromStdString(name);
    return names;
}

QString svgConverter::getDefaultFontFace() const
{
    return QString::fromStdString(textbridge::defaultEngineFontFace());
}

QString svgConverter::resolveDisplayName(const QString &name) const
{
    return QString::fromStdString(textbridge::displayFontName(name.toStdString()));
}

bool svgConverter::isAdditionalFont(const QString &displayName) const
{
    return textbridge::isAdditionalFont(displayName.toStdString());
}

void svgConverter::refreshFontList(const QString &additionalFontsPath)
{
    textbridge::updateAdditionalFontPath(additionalFontsPath.toStdString());
    m_fontListStale = false;
    emit fontListUpdated();
}

void svgConverter::takeStaleFontList()
{
    if (!m_fontListStale)
        return;
    m_fontListStale = false;
    emit fontListUpdated();
}

QString svgConverter::clearAdditionalFonts()
{
    if (!m_settings)
        return {};
    const bool wasAdditional = isAdditionalFont(m_settings->textFontSelection());
    m_settings->setTextAdditionalFontsPath(QString());
    textbridge::updateAdditionalFontPath(std::string());
    const QStringList names = getAvailableFontNames();
    if (!names.isEmpty() && wasAdditional)
        m_settings->setTextFontSelection(names.first());
    m_fontListStale = false;
    emit fontListUpdated();
    return m_settings->textFontSelection();
}

void svgConverter::applyRequestedFont(const QString &name)
{
    if (!m_settings || name.isEmpty())
        return;
    if (looksLikePath(name)) {
        // Neither stored nor handed to the engine; the Font error names it.
        qCWarning(logSvg) << "applyRequestedFont: refused a font name with a path separator";
        setUnavailableFont(UnavailableFont {name, Request});
        return;
    }
    const bool wasValidating = m_validatingFont;
    m_validatingFont = true;
    m_settings->setTextFontSelection(name);
    m_validatingFont = wasValidating;
    validateFontSelection(Request);
}

void svgConverter::validateFontSelection(int origin)
{
    if (!m_settings || m_validatingFont)
        return;
    m_validatingFont = true;
    const QString font = m_settings->textFontSelection();
    if (origin == Selection && m_unavailableFont && m_unavailableFont->fontName == font)
        origin = m_unavailableFont->origin;

    std::optional<UnavailableFont> state;
    if (!font.isEmpty()) {
        textbridge::updateAdditionalFontPath(m_settings->textAdditionalFontsPath().toStdString());
        if (!textbridge::isFontAvailable(font.toStdString()))
            state = UnavailableFont {font, origin};
    }
    const bool same = state.has_value() == m_unavailableFont.has_value()
        && (!state
            || (state->fontName == m_unavailableFont->fontName
                && state->origin == m_unavailableFont->origin));
    if (!same) {
        if (state)
            qCWarning(logSvg) << "Selected font is not available:" << font;
        setUnavailableFont(state);
    }
    m_validatingFont = false;
}
