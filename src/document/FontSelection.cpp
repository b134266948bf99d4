/*
 * Keeps the selected font in step with what the text engine can render, and records a selection it
 * can't. Changes of the selection or of the additional location arrive as settings signals and
 * lead to validate, which compares the outcome with the stored record and announces just a
 * difference. m_validating stops validate from running again while a selection is being written or
 * checked. The static methods pass names to and from the engine and need no settings.
 */
#include "document/FontSelection.h"

#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/EnginePaths.h"
#include "text/FontNames.h"
#include "text/SharedEngine.h"

namespace rv::document {

namespace {

// A font name that reads as a path would make the engine load a file of the
// requester's choosing.
bool looksLikePath(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

}  // namespace

FontSelection::FontSelection(QObject *parent)
    : QObject(parent)
{ }

void FontSelection::setSettings(rv::settings::JSettings *settings)
{
    // Without this the previous settings object would go on triggering validation here.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (!m_settings)
        return;
    const auto validateSelection = [this] { validate(DocumentKinds::Selection); };
    connect(m_settings, &rv::settings::JSettings::textFontSelectionChanged, this, validateSelection);
    connect(m_settings, &rv::settings::JSettings::textAdditionalFontsPathChanged, this, validateSelection);
}

QStringList FontSelection::availableNames(const QString &fontFace)
{
    QStringList names;
    for (const std::string &name : rv::text::availableFontNames(fontFace.toStdString()))
        names << QString::fromStdString(name);
    return names;
}

QString FontSelection::defaultFace()
{
    return QString::fromStdString(rv::text::defaultEngineFontFace());
}

QString FontSelection::displayName(const QString &name)
{
    return QString::fromStdString(rv::text::displayFontName(name.toStdString()));
}

bool FontSelection::isAdditional(const QString &displayName)
{
    return rv::text::isAdditionalFont(displayName.toStdString());
}

void FontSelection::refreshList(const QString &additionalFontsPath)
{
    // The engine learns the location before listUpdated, so a listener that reads the names in
    // response gets the new ones.
    rv::text::updateAdditionalFontPath(additionalFontsPath.toStdString());
    m_listStale = false;
    emit listUpdated();
}

void FontSelection::takeStaleList()
{
    if (!m_listStale)
        return;
    m_listStale = false;
    emit listUpdated();
}

QString FontSelection::clearAdditional()
{
    if (!m_settings)
        return {};
    // Asked while the additional location is still set, because the answer decides below whether
    // the selection has to move.
    const bool wasAdditional = isAdditional(m_settings->textFontSelection());
    m_settings->setTextAdditionalFontsPath(QString());
    rv::text::updateAdditionalFontPath(std::string());
    const QStringList names = availableNames(QString());
    // With no font left, or with a selection from elsewhere, the selection stays as it is.
    if (!names.isEmpty() && wasAdditional)
        m_settings->setTextFontSelection(names.first());
    m_listStale = false;
    emit listUpdated();
    return m_settings->textFontSelection();
}

void FontSelection::applyRequested(const QString &name)
{
    if (!m_settings || name.isEmpty())
        return;
    if (looksLikePath(name)) {
        // Neither stored nor handed to the engine; the Font error names it.
        qCWarning(rvsvgcore::logSvg) << "applyRequestedFont: refused a font name with a path separator";
        setUnavailable(UnavailableFont {name, DocumentKinds::Request});
        return;
    }
    // The flag keeps the settings signal from validating this name as a Selection; the explicit
    // call below records it as a Request. The earlier value is put back, so a call made during a
    // validation doesn't end that validation's protection.
    const bool wasValidating = m_validating;
    m_validating = true;
    m_settings->setTextFontSelection(name);
    m_validating = wasValidating;
    validate(DocumentKinds::Request);
}

void FontSelection::validate(int origin)
{
    if (!m_settings || m_validating)
        return;
    m_validating = true;
    const QString font = m_settings->textFontSelection();
    // A font already recorded as missing keeps its origin. If a requested font is missing and the
    // location then changes without supplying it, the record still says Request, and no signal is
    // sent.
    if (origin == DocumentKinds::Selection && m_unavailable && m_unavailable->fontName == font)
        origin = m_unavailable->origin;

    std::optional<UnavailableFont> state;
    if (!font.isEmpty()) {
        rv::text::updateAdditionalFontPath(m_settings->textAdditionalFontsPath().toStdString());
        if (!rv::text::isFontAvailable(font.toStdString()))
            state = UnavailableFont {font, origin};
    }
    // Two empty records count as the same. The names are compared only when both records exist, as
    // the first test has then matched.
    const bool same = state.has_value() == m_unavailable.has_value()
        && (!state || (state->fontName == m_unavailable->fontName && state->origin == m_unavailable->origin));
    if (!same) {
        if (state)
            qCWarning(rvsvgcore::logSvg) << "Selected font is not available:" << font;
        setUnavailable(state);
    }
    m_validating = false;
}

void FontSelection::setUnavailable(const std::optional<UnavailableFont> &font)
{
    m_unavailable = font;
    emit unavailableChanged();
}

}  // namespace rv::document
