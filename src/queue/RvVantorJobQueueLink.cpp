// The queue's wiring to the plotter link and the converter, the transport
// availability it mirrors into waiting jobs, the card files it offers for
// "Queue Unplotted", and the machine tab's own upload.
#include "queue/RvVantorJobQueue.h"

#include <QUrl>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/SdFilesModel.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv {

namespace {

using JobState = RvVantorJobQueue::JobState;

void connectOrWarn(const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    if (!QObject::connect(sender, signal, receiver, method))
        qCWarning(logVantor).noquote() << "could not connect" << signal + 1 << "to" << method + 1;
}

}  // namespace

void RvVantorJobQueue::connectConverter()
{
    svgConverter *converter = d->converter;
    if (!converter)
        return;
    connectOrWarn(converter, SIGNAL(gcodeGenerated()), this, SLOT(onGenerationComplete()));
    connectOrWarn(converter, SIGNAL(generationCancelled()), this, SLOT(onGenerationCancelled()));
    connectOrWarn(converter, SIGNAL(loadError(QString)), this, SLOT(onGenerationLoadError(QString)));
    connectOrWarn(converter, SIGNAL(generationBlocked(QString)), this, SLOT(onGenerationLoadError(QString)));
}

void RvVantorJobQueue::connectLink()
{
    JNetworkManager *link = d->link;
    if (!link)
        return;
    qRegisterMetaType<JNetworkManager::WifiProbeState>("JNetworkManager::WifiProbeState");
    qRegisterMetaType<JNetworkManager::WifiConnState>("JNetworkManager::WifiConnState");

    // For one signal the slots run in this order: retry before refresh.
    connectOrWarn(link, SIGNAL(uploadStateChanged()), this, SLOT(onUploadStateChanged()));
    connectOrWarn(link, SIGNAL(autoPlotTriggered(QString, qulonglong)), this,
        SLOT(onAutoPlotTriggered(QString, qulonglong)));
    connectOrWarn(link, SIGNAL(plotStarted(QString)), this, SLOT(onPlotStarted(QString)));
    connectOrWarn(link, SIGNAL(plotEnded(QString)), this, SLOT(onPlotEnded(QString)));
    connectOrWarn(link, SIGNAL(plotSucceeded(QString)), this, SLOT(onPlotSucceeded(QString)));
    connectOrWarn(link, SIGNAL(filelistCompletedFor(qulonglong, bool)), this,
        SLOT(onCompletionListReadyFor(qulonglong, bool)));
    connectOrWarn(link, SIGNAL(filelistCompleted()), this, SLOT(refreshUnplottedCandidates()));
    connectOrWarn(link, SIGNAL(machineStatChanged(QString)), this, SLOT(onMachineStatChanged(QString)));
    connectOrWarn(link, SIGNAL(plotStartSettled(qulonglong, int, QString, bool)), this,
        SLOT(onPlotStartSettled(qulonglong, int, QString, bool)));
    connectOrWarn(link, SIGNAL(uploadRequestRefused(qulonglong, QString)), this,
        SLOT(onUploadRequestRefused(qulonglong, QString)));
    connectOrWarn(link, SIGNAL(uploadSessionFinished(qulonglong, int, QString)), this,
        SLOT(onUploadSessionFinished(qulonglong, int, QString)));
    connectOrWarn(
        link, SIGNAL(uploadSessionStarted(qulonglong)), this, SLOT(onUploadSessionStarted(qulonglong)));
    connect(link, &JNetworkManager::uploadOverwriteConfirmationRequired, this,
        &RvVantorJobQueue::onUploadOverwriteConfirmationRequired);
    connectOrWarn(link, SIGNAL(autoUploadRequestedChanged(bool)), this, SIGNAL(canAcceptUserUploadChanged()));
    connectOrWarn(link, SIGNAL(serialStatusChanged(bool)), this, SLOT(retryReadyToUploadShopifyJobs()));
    connectOrWarn(link, SIGNAL(wifiProbeStateChanged(JNetworkManager::WifiProbeState)), this,
        SLOT(retryReadyToUploadShopifyJobs()));
    connectOrWarn(link, SIGNAL(wifiConnStateChanged(JNetworkManager::WifiConnState)), this,
        SLOT(retryReadyToUploadShopifyJobs()));
    connectOrWarn(link, SIGNAL(serialStatusChanged(bool)), this, SLOT(refreshTransportAvailability()));
    connectOrWarn(link, SIGNAL(wifiProbeStateChanged(JNetworkManager::WifiProbeState)), this,
        SLOT(refreshTransportAvailability()));
    connectOrWarn(link, SIGNAL(wifiConnStateChanged(JNetworkManager::WifiConnState)), this,
        SLOT(refreshTransportAvailability()));
    // The fall-back toasts show again once the link they missed is back.
    connect(link, &JNetworkManager::serialStatusChanged, this, [this](bool open) {
        if (open)
            d->usbFallbackToastShown = d->wifiFallbackToastShown = false;
    });
    connect(link, &JNetworkManager::wifiConnStateChanged, this, [this](JNetworkManager::WifiConnState state) {
        if (state == JNetworkManager::WifiConnState::Connected)
            d->usbFallbackToastShown = d->wifiFallbackToastShown = false;
    });
}

bool RvVantorJobQueue::transportAvailable() const
{
    return d->transportAvailable;
}

bool RvVantorJobQueue::plotterLinked() const
{
    return d->link
        && (d->link->isUsbLinkOpen()
            || (d->link->isWifiConfigured() && d->link->isTransportReadyForUpload(1)));
}

void RvVantorJobQueue::refreshTransportAvailability()
{
    const bool usb = d->link && d->link->isUsbLinkOpen();
    const bool wifi = d->link && d->link->isWifiConfigured() && d->link->isTransportReadyForUpload(1);
    for (const auto &job : d->jobs) {
        if (job->state == JobState::ReadyToUpload)
            job->setTransportAvailability(usb, wifi, !usb && !wifi);
    }
    if (d->transportAvailable != (usb || wifi)) {
        d->transportAvailable = usb || wifi;
        emit transportAvailabilityChanged();
    }
    if (d->usbReadyForQueue != usb) {
        d->usbReadyForQueue = usb;
        emit queueUnplottedAvailabilityChanged();
    }
}

QStringList RvVantorJobQueue::unplottedCandidateNames() const
{
    return d->unplottedCandidates;
}

int RvVantorJobQueue::unplottedCandidateCount() const
{
    return static_cast<int>(d->unplottedCandidates.size());
}

bool RvVantorJobQueue::canQueueUnplotted() const
{
    return d->link && d->link->isUsbLinkOpen() && unplottedCandidateCount() > 0;
}

QString RvVantorJobQueue::queueUnplottedBlockedReason() const
{
    if (!d->link || !d->link->isUsbLinkOpen())
        return tr("Queue Unplotted needs a USB connection.");
    if (unplottedCandidateCount() == 0)
        return tr("No unplotted files on the card.");
    return {};
}

void RvVantorJobQueue::refreshUnplottedCandidates()
{
    QStringList fresh;
    sdFilesModel *model = d->link ? d->link->filemodel() : nullptr;
    if (model) {
        const QStringList held = inUseSdFileNames();
        for (const QString &name : model->rootLevelPlotCandidates()) {
            if (!held.contains(name, Qt::CaseSensitive))
                fresh.append(name);
        }
    }
    if (fresh == d->unplottedCandidates)
        return;
    d->unplottedCandidates = fresh;
    emit unplottedCandidatesChanged();
    emit queueUnplottedAvailabilityChanged();
}

qulonglong RvVantorJobQueue::uploadFileFromControls(const QString &source, const QString &destRelDir)
{
    QString localPath = source;
    const QUrl url(source);
    if (url.isValid() && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        localPath = url.toLocalFile();
    QString folder = destRelDir;
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty() && checkControlsUploadConflict(localPath))
        return 0;
    if (!d->link)
        return 0;
    d->link->setAutoUploadRequested(true);
    return d->link->requestUploadFromMap({{QStringLiteral("sourcePath"), source},
        {QStringLiteral("destRelDir"), destRelDir}, {QStringLiteral("transport"), QStringLiteral("auto")},
        {QStringLiteral("origin"), QStringLiteral("userSingle")}});
}

}  // namespace rv
