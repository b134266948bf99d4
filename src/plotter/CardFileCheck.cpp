/*
 * Finds out whether a file on the SD card matches a local one, one check at a time. start hashes
 * the local file and requests a card listing; onListing fails the check if the file is provably
 * absent and otherwise hands over to the verifier. Each outcome goes through finish, which emits
 * checkFinished later from the event loop. A non-zero m_id marks a running check, and m_finishing
 * one whose verdict is decided but not yet sent.
 */
#include "plotter/CardFileCheck.h"

#include <QFileInfo>
#include <QTimer>

#include "plotter/ConnectionState.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadPreflight.h"
#include "plotter/UploadVerifier.h"

namespace rv::plotter {

CardFileCheck::CardFileCheck(const CardQueries &queries, const ConnectionState &connection,
    UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, SdListingSource &listing, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_listing(listing)
    , m_verifier(std::make_unique<UploadVerifier>(queries, m_localPath, usbQueue, httpQueue, listing, this))
{
    // The verifier's verdicts end the check.
    connect(m_verifier.get(), &UploadVerifier::finished, this,
        [this](bool ok, const QString &reason) { finish(ok ? Verdict::Verified : Verdict::Failed, reason); });
    connect(m_verifier.get(), &UploadVerifier::unverified, this,
        [this](const QString &reason) { finish(Verdict::Unverified, reason); });
    connect(m_verifier.get(), &UploadVerifier::interrupted, this,
        [this](const QString &reason) { finish(Verdict::Interrupted, reason); });
}

CardFileCheck::~CardFileCheck() = default;

void CardFileCheck::setTuning(const LinkTuning &tuning)
{
    m_verifier->setTuning(tuning);
}

// Returns 0 while another check runs, including one whose verdict is still to be sent. An
// unreadable local file still returns an id, and its verdict follows once the caller has it.
quint64 CardFileCheck::start(const QString &localPath, const QString &cardName)
{
    if (m_id != 0)
        return 0;
    m_id = ++m_lastId;
    m_localPath = localPath;
    m_cardName = cardName;
    m_listingId = 0;
    qCInfo(logNetworking).noquote() << "card file check" << m_id << ": checking" << cardName << "against"
                                    << localPath;
    QByteArray hex;
    if (!UploadPreflight::sha256HexOfFile(localPath, hex)) {
        finish(Verdict::Unverified, QStringLiteral("the local file is unreadable"));
        return m_id;
    }
    // Whatever the checksum setting: the check is made because the bytes are in doubt.
    m_verifier->setSource(hex, QFileInfo(localPath).size(), true);
    const quint64 id = m_id;
    // The refresh may complete inside requestFileListRefresh, before its id is known here, so the
    // handler parks that completion. If 7 completes early and the call returns 7, onListing runs
    // below; had 6 completed, the handler would stay connected and wait for 7.
    const auto early = std::make_shared<std::optional<std::pair<quint64, bool>>>();
    const auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = m_listing.connectFilelistCompletedFor(
        this, [this, id, early, connection](quint64 refreshId, bool ok) {
            // The handler outlives start, so one left from a check already over removes itself.
            if (id != m_id) {
                disconnect(*connection);
                return;
            }
            if (m_listingId == 0) {
                *early = std::pair {refreshId, ok};
                return;
            }
            if (refreshId != m_listingId)
                return;
            disconnect(*connection);
            onListing(ok);
        });
    m_listingId = m_listing.requestFileListRefresh();
    if (*early && (*early)->first == m_listingId) {
        disconnect(*connection);
        onListing((*early)->second);
    }
    return id;
}

// Absence counts as proof only if the listing succeeded, is complete and wasn't cut by depth. In
// doubt the verifier decides, even after a failed listing.
void CardFileCheck::onListing(bool ok)
{
    const sdFilesModel *files = m_listing.filemodel();
    if (ok && files && files->listingComplete() && !files->treeDepthLimited()
        && !files->containsPath(m_cardName)) {
        qCInfo(logNetworking).noquote()
            << "card file check" << m_id << ": a complete listing lacks" << m_cardName;
        finish(Verdict::Failed, QStringLiteral("the file is not on the card"));
        return;
    }
    m_verifier->begin(QStringLiteral("/sd/") + m_cardName, !m_connection.serialOpen());
}

void CardFileCheck::interrupt()
{
    if (m_id == 0 || m_finishing)
        return;
    m_verifier->stop();
    finish(Verdict::Interrupted, QStringLiteral("link lost during the check"));
}

// The first verdict wins: later ones are dropped until the check is over.
void CardFileCheck::finish(Verdict verdict, const QString &reason)
{
    if (m_id == 0 || m_finishing)
        return;
    m_finishing = true;
    m_verifier->markFinished();
    const quint64 id = m_id;
    qCInfo(logNetworking).noquote() << "card file check" << id << "finished:"
                                    << "verdict=" << int(verdict) << "reason=" << reason;
    // The check counts as running until its verdict is out.
    QTimer::singleShot(0, this, [this, id, verdict, reason] {
        // Cleared before the signal, so a handler can call start for the next check straight away.
        m_id = 0;
        m_finishing = false;
        Q_EMIT checkFinished(id, verdict, reason);
    });
}

}  // namespace rv::plotter
