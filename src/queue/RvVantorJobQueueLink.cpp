// The queue's wiring to the plotter link and the converter, the transport
// availability it mirrors into waiting jobs, the card files it offers for
// "Queue Unplotted", and the machine tab's own upload.
#include "queue/RvVantorJobQueue.h"

#include <QUrl>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/SdFilesModel.h"
#include "queue/RvVantorJobQueuePrivate.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

}  // namespace

// Ties four converter signals to the queue's handlers, and does nothing while no converter is set.
// These are plain connections, so a second call for the same converter would make each handler run
// twice per signal.
void RvVantorJobQueue::connectConverter()
{
    rv::document::svgConverter *converter = d->converter;
    if (!converter)
        return;
    connect(converter, &rv::document::svgConverter::gcodeGenerated, this,
        &RvVantorJobQueue::onGenerationComplete);
    connect(converter, &rv::document::svgConverter::generationCancelled, this,
        &RvVantorJobQueue::onGenerationCancelled);
    connect(
        converter, &rv::document::svgConverter::loadError, this, &RvVantorJobQueue::onGenerationLoadError);
    connect(converter, &rv::document::svgConverter::generationBlocked, this,
        &RvVantorJobQueue::onGenerationBlocked);
}

// Needs d->link to be set first, since without a link it returns and connects nothing. As with the
// converter, calling it twice for one link would double each handler.
void RvVantorJobQueue::connectLink()
{
    rv::plotter::JNetworkManager *link = d->link;
    if (!link)
        return;
    // For one signal the slots run in this order: retry before refresh.
    connect(link, &rv::plotter::JNetworkManager::uploadStateChanged, this,
        &RvVantorJobQueue::onUploadStateChanged);
    connect(
        link, &rv::plotter::JNetworkManager::autoPlotTriggered, this, &RvVantorJobQueue::onAutoPlotTriggered);
    connect(link, &rv::plotter::JNetworkManager::plotStarted, this, &RvVantorJobQueue::onPlotStarted);
    connect(link, &rv::plotter::JNetworkManager::plotEnded, this, &RvVantorJobQueue::onPlotEnded);
    connect(link, &rv::plotter::JNetworkManager::plotSucceeded, this, &RvVantorJobQueue::onPlotSucceeded);
    connect(link, &rv::plotter::JNetworkManager::filelistCompletedFor, this,
        &RvVantorJobQueue::onCompletionListReadyFor);
    connect(link, &rv::plotter::JNetworkManager::filelistCompleted, this,
        &RvVantorJobQueue::refreshUnplottedCandidates);
    connect(link, &rv::plotter::JNetworkManager::machineStatChanged, this,
        &RvVantorJobQueue::onMachineStatChanged);
    connect(
        link, &rv::plotter::JNetworkManager::plotStartSettled, this, &RvVantorJobQueue::onPlotStartSettled);
    connect(link, &rv::plotter::JNetworkManager::cardFileChecked, this, &RvVantorJobQueue::onCardFileChecked);
    connect(link, &rv::plotter::JNetworkManager::plotCancelRequested, this,
        &RvVantorJobQueue::onPlotCancelRequested);
    connect(link, &rv::plotter::JNetworkManager::plotCancelSent, this, &RvVantorJobQueue::onPlotCancelSent);
    connect(link, &rv::plotter::JNetworkManager::uploadRequestRefused, this,
        &RvVantorJobQueue::onUploadRequestRefused);
    connect(link, &rv::plotter::JNetworkManager::uploadSessionFinished, this,
        &RvVantorJobQueue::onUploadSessionFinished);
    connect(link, &rv::plotter::JNetworkManager::uploadSessionStarted, this,
        &RvVantorJobQueue::onUploadSessionStarted);
    connect(link, &rv::plotter::JNetworkManager::uploadRequestResent, this,
        &RvVantorJobQueue::onUploadRequestResent);
    connect(link, &rv::plotter::JNetworkManager::uploadOverwriteConfirmationRequired, this,
        &RvVantorJobQueue::onUploadOverwriteConfirmationRequired);
    // A signal connected straight to a signal: the queue passes the change on under its own name
    // and runs no code of its own.
    connect(link, &rv::plotter::JNetworkManager::autoUploadRequestedChanged, this,
        &RvVantorJobQueue::canAcceptUserUploadChanged);
    // Entered while d->transportAvailable still holds the result of the previous refresh, because
    // the refresh is connected to the same three signals further down.
    connect(link, &rv::plotter::JNetworkManager::serialStatusChanged, this,
        &RvVantorJobQueue::retryReadyToUploadShopifyJobs);
    connect(link, &rv::plotter::JNetworkManager::wifiProbeStateChanged, this,
        &RvVantorJobQueue::retryReadyToUploadShopifyJobs);
    connect(link, &rv::plotter::JNetworkManager::wifiConnStateChanged, this,
        &RvVantorJobQueue::retryReadyToUploadShopifyJobs);
    connect(link, &rv::plotter::JNetworkManager::serialStatusChanged, this,
        &RvVantorJobQueue::refreshTransportAvailability);
    connect(link, &rv::plotter::JNetworkManager::wifiProbeStateChanged, this,
        &RvVantorJobQueue::refreshTransportAvailability);
    connect(link, &rv::plotter::JNetworkManager::wifiConnStateChanged, this,
        &RvVantorJobQueue::refreshTransportAvailability);
    // The fall-back toasts show again once the link they missed is back.
    connect(link, &rv::plotter::JNetworkManager::serialStatusChanged, this, [this](bool open) {
        // Only an opening port clears the flags. A closing one leaves them set, so a toast already
        // shown isn't repeated while the link is down.
        if (open)
            d->usbFallbackToastShown = d->wifiFallbackToastShown = false;
    });
    connect(link, &rv::plotter::JNetworkManager::wifiConnStateChanged, this,
        [this](rv::plotter::JNetworkManager::WifiConnState state) {
            if (state == rv::plotter::JNetworkManager::WifiConnState::Connected)
                d->usbFallbackToastShown = d->wifiFallbackToastShown = false;
        });
}

// Returns the value cached by the last refreshTransportAvailability(), whereas plotterLinked()
// asks the link itself. The two can differ until the next refresh has run.
bool RvVantorJobQueue::transportAvailable() const
{
    return d->transportAvailable;
}

// An open USB link is enough by itself; WiFi counts only when it is both configured and ready for
// an upload. The leading test of d->link keeps the later calls off a null pointer.
bool RvVantorJobQueue::plotterLinked() const
{
    return d->link
        && (d->link->isUsbLinkOpen()
            || (d->link->isWifiConfigured() && d->link->isTransportReadyForUpload(1)));
}

// Without a link both flags come out false, so waiting jobs are told that neither transport is
// there. Only jobs in ReadyToUpload are updated; a job entering that state later doesn't get its
// flags from this run.
void RvVantorJobQueue::refreshTransportAvailability()
{
    const bool usb = d->link && d->link->isUsbLinkOpen();
    const bool wifi = d->link && d->link->isWifiConfigured() && d->link->isTransportReadyForUpload(1);
    for (const auto &job : d->jobs) {
        if (job->state == JobState::ReadyToUpload)
            job->setTransportAvailability(usb, wifi, !usb && !wifi);
    }
    // Stored before the signal goes out, so a slot that calls transportAvailable() reads the new
    // value. With USB open and WiFi dropping, "usb || wifi" stays true: the jobs above get new
    // flags, but this signal isn't sent.
    if (d->transportAvailable != (usb || wifi)) {
        d->transportAvailable = usb || wifi;
        emit transportAvailabilityChanged();
    }
    // Tracked apart from the combined flag because queueing unplotted files depends on USB alone.
    // Going from WiFi only to USB only leaves the combined value true, yet this one flips and its
    // signal is sent.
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

// Tests the same two conditions as canQueueUnplotted(), so the text is empty exactly when queueing
// is possible. USB comes first: with no connection and no files, the user is told about the
// connection.
QString RvVantorJobQueue::queueUnplottedBlockedReason() const
{
    if (!d->link || !d->link->isUsbLinkOpen())
        return tr("Queue Unplotted needs a USB connection.");
    if (unplottedCandidateCount() == 0)
        return tr("No unplotted files on the card.");
    return {};
}

// Rebuilds the list from the card's root level, leaving out names the queue already holds. With a,
// b and c on the card and b belonging to a job awaiting its plot, the result is a and c. Without a
// link or model the list becomes empty.
void RvVantorJobQueue::refreshUnplottedCandidates()
{
    QStringList fresh;
    rv::plotter::sdFilesModel *model = d->link ? d->link->filemodel() : nullptr;
    if (model) {
        const QStringList held = inUseSdFileNames();
        for (const QString &name : model->rootLevelPlotCandidates()) {
            if (!held.contains(name, Qt::CaseSensitive))
                fresh.append(name);
        }
    }
    // The comparison covers order as well as content, so the same names in another order count as
    // a change.
    if (fresh == d->unplottedCandidates)
        return;
    d->unplottedCandidates = fresh;
    emit unplottedCandidatesChanged();
    emit queueUnplottedAvailabilityChanged();
}

qulonglong RvVantorJobQueue::uploadFileFromControls(const QString &source, const QString &destRelDir)
{
    // Not a job that could wait its turn: its transfer would cut the card
    // check of an earlier upload short.
    if (d->cardCheckId != 0) {
        emitToast(tr("The plotter's card is being checked for an earlier upload. Upload again once the "
                     "check is done."),
            ToastSeverity::Warning);
        return 0;
    }
    QString localPath = source;
    const QUrl url(source);
    if (url.isValid() && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        localPath = url.toLocalFile();
    // Stripped only to find out whether the target is the card's root: "/" ends up empty, "/jobs/"
    // becomes "jobs". The link still receives destRelDir unchanged.
    QString folder = destRelDir;
    while (folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    // Queue jobs are matched by bare file name, so only an upload to the root is checked against
    // them. A true result means the upload was refused or turned into a question, and it must not
    // also go to the link.
    if (folder.isEmpty() && checkControlsUploadConflict(localPath))
        return 0;
    if (!d->link)
        return 0;
    d->link->setAutoUploadRequested(true);
    return d->link->requestUploadFromMap({{QStringLiteral("sourcePath"), source},
        {QStringLiteral("destRelDir"), destRelDir}, {QStringLiteral("transport"), QStringLiteral("auto")},
        {QStringLiteral("origin"), QStringLiteral("userSingle")}});
}

}  // namespace rv::queue
