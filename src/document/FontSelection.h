#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "document/DocumentKinds.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// The fonts the text engine offers, the additional font location, fonts
// named from outside, and the record of a selected font that can't be
// rendered, which blocks generation. The settings hold the selection and the
// location. GUI thread only.
class FontSelection : public QObject
{
    Q_OBJECT

public:
    // A font the document needs but the system lacks, and where the name came from.
    struct UnavailableFont
    {
        QString fontName;
        // A DocumentKinds::FontOrigin; projects pass the number.
        int origin = DocumentKinds::Selection;
    };

    explicit FontSelection(QObject *parent = nullptr);
    // A changed selection or location is validated as a Selection.
    void setSettings(rv::settings::JSettings *settings);

    static QStringList availableNames(const QString &fontFace);
    static QString defaultFace();
    static QString displayName(const QString &name);
    static bool isAdditional(const QString &displayName);

    void refreshList(const QString &additionalFontsPath);
    // Drops the additional location; a selection from it falls back to the
    // first font left. Returns the selection.
    QString clearAdditional();
    bool listStale() const { return m_listStale; }
    void markListStale() { m_listStale = true; }
    // Announces a stale list once.
    void takeStaleList();

    // Stores the name and validates it as a Request; a name that reads as a
    // path is refused and recorded as unavailable.
    void applyRequested(const QString &name);
    void validate(int origin);
    const std::optional<UnavailableFont> &unavailable() const { return m_unavailable; }
    void setUnavailable(const std::optional<UnavailableFont> &font);

signals:
    void listUpdated();
    void unavailableChanged();

private:
    rv::settings::JSettings *m_settings = nullptr;
    std::optional<UnavailableFont> m_unavailable;
    bool m_listStale = false;
    // Set while the selection is written here: the settings signal must not validate it again.
    bool m_validating = false;
};

}  // namespace rv::document
