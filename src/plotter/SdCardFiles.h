#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "plotter/LinkTuning.h"

namespace rv::plotter {

class ConnectionState;
class sdFilesModel;
class HttpCommandQueue;
class LinkClock;
class LinkSettings;
class ReceivePath;
class SdOperationOwner;
class UploadStatus;
class UsbCommandQueue;
class UsbLink;
class WifiChannel;

// The card's files: refreshes of the listing over USB ("$SD/ListMenu") or
// HTTP ("/sdmenu", else the legacy flat list), each answered once, the
// listings the link starts of its own accord, the hold-off after a run
// command, the model the listings fill, and deletes and new folders.
class SdCardFiles : public QObject
{
    Q_OBJECT

public:
    using DeleteDone = std::function<void(bool ok, const QString &detail)>;

    // The settings give where listings go over Wi-Fi (empty unless an address
    // is configured) and the saved address deletes and folders go to.
    SdCardFiles(const ReceivePath &receive, const ConnectionState &connection, const WifiChannel &channel,
        const LinkSettings &settings, const UploadStatus &uploadStatus, const LinkClock &clock,
        UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, SdOperationOwner &owner,
        QObject *parent = nullptr);
    ~SdCardFiles() override;

    // A USB device about to be probed again holds the listings the link
    // starts of its own accord; the USB link is built after the card.
    void watch(const UsbLink &usb) { m_usb = &usb; }
    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    sdFilesModel *model() const { return m_model.get(); }

    void list();
    // A refresh identifier, never 0; answered once by completedFor.
    quint64 requestRefresh();
    // A listing the link starts of its own accord, when nothing holds it.
    void maybeRefresh();
    // A card job ended: the listing it held back runs now.
    void relistAfterSdJob();
    QString refreshBlockedReason() const;
    // Replaces the model's files with the controller's JSON file list; false
    // when the body is no JSON object.
    bool applyJsonFileList(const QByteArray &body);
    // A new Wi-Fi session may answer "/sdmenu" again.
    void resetSdMenuFlags();

    // Deletes one card path; done runs exactly once, always later from the event loop.
    void deletePath(const QString &path, bool isDir, DeleteDone done);
    // The same, holding the card against other card operations meanwhile.
    void deletePathGated(const QString &path, bool isDir, DeleteDone done);
    // The legacy Wi-Fi file list's delete, answered by wifiFileDeleteReply.
    void deleteWifiFile(const QString &name);
    // Over Wi-Fi only; the reply is the new file list.
    void createDir(const QString &dirName);

    // The hold-off after the firmware accepted a run command.
    void startRunAcceptedHold();
    bool isRefreshHeld() const { return m_refreshBlockedUntilMs > 0; }
    // Ends the hold-off without announcing it.
    void dropRefreshHold();

Q_SIGNALS:
    void canRefreshChanged();
    void filelistCompleted();
    void completedFor(quint64 refreshId, bool ok);
    void wifiFileDeleteReply(QString name, bool success);

private:
    bool plotterBusy() const;
    // An upload connects or moves bytes, or the USB device is about to be
    // probed again: no listing of the link's own accord.
    bool autoListingHeld() const;
    void finish(quint64 id, bool ok, bool refusedBySdJob);
    void refuseFresh(const QString &reason);
    void afterSettled();
    void dispatchReservedLater();
    void onBackstop();
    void onReservedBackstop();
    void enqueueUsbListing(quint64 id);
    void enqueueSdMenuAttempt(const QString &ip, quint64 id);
    void enqueueLegacyFallback(const QString &ip, quint64 id);
    void applySdCacheListing(const QByteArray &reply);

    const ReceivePath &m_receive;
    const ConnectionState &m_connection;
    const WifiChannel &m_channel;
    const LinkSettings &m_settings;
    const UploadStatus &m_uploadStatus;
    const UsbLink *m_usb = nullptr;
    const LinkClock &m_clock;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    SdOperationOwner &m_owner;
    LinkTuning m_tuning;
    std::unique_ptr<sdFilesModel> m_model;

    QTimer m_backstopTimer;
    QTimer m_reservedTimer;
    QTimer m_refreshCooldownTimer;
    quint64 m_seq = 0;
    quint64 m_inFlightId = 0;
    quint64 m_reservedId = 0;
    bool m_running = false;
    bool m_again = false;
    bool m_sdMenuConfirmSent = false;
    int m_sdMenuEmptyCount = 0;
    bool m_sdMenuUnsupported = false;
    qint64 m_lastAutoListMs = 0;
    bool m_relistAfterSdJob = false;
    qint64 m_refreshBlockedUntilMs = 0;
};

}  // namespace rv::plotter
