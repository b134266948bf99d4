#pragma once

#include <QObject>
#include <QString>

#include "plotter/SdRefreshWait.h"

namespace rv::plotter {

class SdListingSource;

// Asks the card how a plot ended that nobody saw end: the link went while
// the plotter ran the file, and once it was back the file no longer ran. The
// controller marks a file it ran to its end, so a fresh listing tells a
// finished plot from one cut short; the user hears of the latter, and of a
// card that can't tell, as nothing else would tell them. One check at a
// time: a later one takes over.
class PlotEndCheck : public QObject
{
    Q_OBJECT

public:
    explicit PlotEndCheck(SdListingSource &listing, QObject *parent = nullptr);

    // path ran, percent of it drawn, when the link went.
    void start(const QString &path, int percent);

Q_SIGNALS:
    // The card does not mark the file as run to its end.
    void notFinished(QString path, QString text);
    // The card could not be read, or no longer holds the file: nobody knows.
    void endUnknown(QString path, QString text);

private:
    void finish(bool ok);

    SdListingSource &m_listing;
    SdRefreshWait m_refresh;
    QString m_path;
    int m_percent = 0;
};

}  // namespace rv::plotter
