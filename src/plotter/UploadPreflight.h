#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "plotter/SdRefreshWait.h"

namespace rv::plotter {

class SdListingSource;

// Before an upload: lists the card again and tells whether the destination is
// already there, or that the listing could not be trusted.
class UploadPreflight : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Idle = 0, Refreshing = 1, Finished = 2 };
    Q_ENUM(Phase)

    explicit UploadPreflight(SdListingSource *link, QObject *parent = nullptr);

    // Replaces a preflight in progress.
    void start(quint64 sessionId, const QString &destPath);
    // Abandons the preflight without reporting.
    void reset();

    Phase phase() const { return m_phase; }
    void setBackstopMs(int ms) { m_refresh.setBackstopMs(ms); }

    // The SHA-256 of the file as 64 lowercase hex digits; false and an empty
    // text when the file cannot be read.
    static bool sha256HexOfFile(const QString &path, QByteArray &hex);

Q_SIGNALS:
    void phaseChanged();
    void finished(qulonglong sessionId, bool collision, bool unchecked, qulonglong listingId);

private:
    void beginRefresh();
    void decide(bool ok);
    void finish(bool collision, bool unchecked);
    void setPhase(Phase phase);

    SdListingSource *m_link;
    quint64 m_sessionId = 0;
    QString m_destPath;
    Phase m_phase = Phase::Idle;
    quint64 m_listingId = 0;
    SdRefreshWait m_refresh;
    QString m_blockedReasonAtRequest;
    quint64 m_generation = 0;
};

}  // namespace rv::plotter
