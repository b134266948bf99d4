#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "settings/PlotterCfgGadget.h"

namespace rv::document {

// The plotter's files: its init file read back into the axis settings kept
// here, and the init and config texts QML composes written to disk. GUI
// thread only.
class PlotterFile : public QObject
{
    Q_OBJECT

public:
    explicit PlotterFile(QObject *parent = nullptr);

    const rv::settings::plotterCfg &settings() const { return m_settings; }
    // Each line that is a JSON object sets the axis settings it names; other
    // lines and keys are skipped. False when the file can't be opened.
    bool read(const QUrl &url);
    // Through a temporary file: a full disk keeps the previous file and says so.
    static bool write(const QUrl &url, const QString &content);

signals:
    void settingsChanged(rv::settings::plotterCfg *settings);

private:
    rv::settings::plotterCfg m_settings;
};

}  // namespace rv::document
