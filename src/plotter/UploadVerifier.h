#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include "plotter/LinkTuning.h"

class QUrl;

namespace rv::plotter {

class DetectedFirmware;
class HttpCommandQueue;
class IWebSocketChannel;
class LinkSettings;
class SdListingSource;
class UsbCommandQueue;

// What a check of a card file reads of the link it asks over: the Wi-Fi
// plotter's address, its status channel, and whether its firmware checks
// card files.
struct CardQueries
{
    const LinkSettings &settings;
    const IWebSocketChannel &socket;
    const DetectedFirmware &firmware;
};

// Checks a file that reached the card: its size first, then, where the
// firmware and the settings allow it, its SHA-256; a check that proves
// nothing falls back on the card listing. Over USB it waits for the
// controller to close the file before it asks.
class UploadVerifier : public QObject
{
    Q_OBJECT

public:
    // Files up to this size are also hashed on the card.
    static constexpr qint64 kChecksumSizeLimit = 10485760;

    // sourcePath is the local file that was uploaded, as its owner holds it.
    UploadVerifier(const CardQueries &queries, const QString &sourcePath, UsbCommandQueue *usbQueue,
        HttpCommandQueue *httpQueue, SdListingSource &listing, QObject *parent = nullptr);
    ~UploadVerifier() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    // The user's setting for the checksum step.
    void setChecksumWanted(bool wanted) { m_checksumWanted = wanted; }
    bool checksumWanted() const { return m_checksumWanted; }

    // The local file's facts, taken before it is sent. replacing: a file of
    // that name was (or may have been) on the card, so its size alone proves
    // nothing and the checksum is asked whatever the setting.
    void setSource(const QByteArray &sha256Hex, qint64 size, bool replacing);
    qint64 sourceSize() const { return m_sourceSize; }

    void begin(const QString &sdPath, bool overWifi);
    // Over USB: waits for the controller's "ok" or the deferral's time-out,
    // whichever comes first, before beginning.
    void deferUsbVerify(const QString &sdPath);
    // The deferred path, once; empty when nothing waits.
    std::optional<QString> takeDeferred();
    // Every answer still on its way is ignored from now on.
    void stop();
    // The verdict was given: no answer counts any more.
    void markFinished() { m_verifying = false; }

    bool isVerifying() const { return m_verifying; }
    bool isDeferred() const { return m_deferred; }
    bool overWifi() const { return m_overWifi; }

Q_SIGNALS:
    // The deferral's time-out: the deferred verification should begin.
    void deferredDue();
    // The verdict: ok, or the file on the card is wrong (reason says how).
    void finished(bool ok, const QString &reason);
    // Nothing proved either way; relist asks for a fresh card listing.
    void unverified(const QString &reason, bool relist);
    // The check could not be made: the link to ask over is down.
    void interrupted(const QString &reason);

private:
    bool current(quint64 generation) const { return generation == m_generation && m_verifying; }
    void enqueueSizeProbe(quint64 generation);
    void enqueueWifiSizeProbe(const QString &ip, const QString &sdPath, quint64 generation);
    void onSizeReply(const QByteArray &reply, const QString &expectedPath, quint64 generation);
    void onSizeProbeFailed(const QString &reason, quint64 generation, bool cardSaysAbsent = false);
    void onChecksumFailed(const QString &reason, quint64 generation);
    void concludeUnverified(const QString &reason, quint64 generation);
    void reprobeSize(quint64 generation);
    void onSizeVerified(quint64 generation);
    bool checksumStepApplies() const;
    void beginContentHashVerify(const QString &path, quint64 generation);
    void onChecksumReply(const QByteArray &reply, const QString &expectedPath, quint64 generation);
    static QString fileNotOnCardText();

    const CardQueries &m_queries;
    const QString &m_sourcePath;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    SdListingSource &m_listing;
    LinkTuning m_tuning;
    QTimer m_deferredTimer;

    bool m_verifying = false;
    quint64 m_generation = 0;
    QString m_path;
    bool m_overWifi = false;
    int m_probeAttempts = 0;
    bool m_deferred = false;
    QString m_deferredPath;
    QByteArray m_sourceSha256;
    qint64 m_sourceSize = -1;
    bool m_checksumWanted = false;
    bool m_replacing = false;
};

}  // namespace rv::plotter
