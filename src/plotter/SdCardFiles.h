#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"

namespace rv::plotter {

class sdFilesModel;
class HttpCommandQueue;
class SdOperationOwner;
class UsbCommandQueue;

// The card's files: refreshes of the listing over USB ("$SD/ListMenu") or
// HTTP ("/sdmenu", else the legacy flat list), each answered once, the
// listings the link starts of its own accord, the hold-off after a run
// command, the model the listings fill, and deletes and new folders.
class SdCardFiles : public QObject
{
    Q_OBJECT

public:
    // What the card asks of the link it lists over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool plotterBusy() const = 0;
        virtual MachineState machineState() const = 0;
        virtual QString machineStat() const = 0;
        virtual qint64 nowMs() const = 0;
        virtual bool usbOpen() const = 0;
        virtual bool wifiChannelUp() const = 0;
        // Where listings go over Wi-Fi: empty unless an address is configured.
        virtual QString listingAddress() const = 0;
        // The saved plotter address, configured or not: deletes and folders go there.
        virtual QString plotterAddress() const = 0;
        virtual bool transferInProgress() const = 0;
        // An upload connects or moves bytes, or the USB device is about to be
        // probed again: no listing of the link's own accord.
        virtual bool autoListingHeld() const = 0;
        virtual bool sdJobActive() const = 0;
    };

    using DeleteDone = std::function<void(bool ok, const QString &detail)>;

    SdCardFiles(Link &link, UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, SdOperationOwner &owner,
        QObject *parent = nullptr);
    ~SdCardFiles() override;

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

    Link &m_link;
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
