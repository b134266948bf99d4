/*
 * Refreshes the card listing before an upload and reports through finished() whether the
 * destination path is already in it. The result of the refresh wait goes to decide(), which judges
 * the listing, and finish() returns the object to Idle and reports. A listing that can't be relied
 * on is reported as unchecked, not as a collision, and does not stop the upload. The generation
 * rises at each start, reset and finish, so a result meant for an earlier run is dropped.
 */
#include "plotter/UploadPreflight.h"

#include <QCryptographicHash>
#include <QFile>

#include "plotter/NetworkingLog.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"

namespace rv::plotter {

UploadPreflight::UploadPreflight(SdListingSource *link, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_refresh(QStringLiteral("UploadPreflight: refresh backstop fired; proceeding with overwriteUnchecked"))
{ }

void UploadPreflight::start(quint64 sessionId, const QString &destPath)
{
    ++m_generation;
    m_refresh.cancel();
    m_sessionId = sessionId;
    m_destPath = destPath;
    m_listingId = 0;
    m_blockedReasonAtRequest.clear();
    if (sessionId != 0 && m_link) {
        beginRefresh();
        return;
    }
    // With session id 0 or no link there is nothing to ask, and finished() is emitted as unchecked
    // before start() returns.
    setPhase(Phase::Refreshing);
    finish(false, true);
}

void UploadPreflight::reset()
{
    ++m_generation;
    m_refresh.cancel();
    m_sessionId = 0;
    setPhase(Phase::Idle);
}

void UploadPreflight::beginRefresh()
{
    setPhase(Phase::Refreshing);
    m_blockedReasonAtRequest = m_link->refreshBlockedReason();
    m_listingId = 0;
    // Listening starts before asking, so a refresh that ends while it is being
    // requested still decides, at once.
    const quint64 generation = m_generation;
    m_refresh.start(m_link, SdRefreshWait::Listen::BeforeAsking, [this, generation](bool ok) {
        if (generation != m_generation)
            return;
        // The wait stores its identifier before it calls back, even when the callback runs inside
        // m_refresh.start().
        m_listingId = m_refresh.refreshId();
        decide(ok);
    });
}

void UploadPreflight::decide(bool ok)
{
    const sdFilesModel *model = m_link ? m_link->filemodel() : nullptr;
    // A path missing from a partial or depth-limited listing may still be on the card, so such a
    // listing can't rule out a collision.
    const bool trusted = ok && model && model->listingComplete() && !model->treeDepthLimited();
    if (trusted) {
        const bool collision = model->containsPath(m_destPath);
        if (collision) {
            qCInfo(logNetworking).noquote()
                << "UploadPreflight:" << m_destPath << "is already on the card -> replacedExisting;"
                << "the upload proceeds and replaces it.";
        }
        finish(collision, false);
        return;
    }
    qCInfo(logNetworking).noquote() << "UploadPreflight: listing not trustworthy (ok="
                                    << (ok ? "true" : "false") << ") for" << m_destPath
                                    << "-> overwriteUnchecked; the upload proceeds."
                                    << "blockedReasonAtRequest=" << m_blockedReasonAtRequest;
    finish(false, true);
}

void UploadPreflight::finish(bool collision, bool unchecked)
{
    m_refresh.cancel();
    ++m_generation;
    // Both ids are copied out before the signals, because a phaseChanged slot may call start() and
    // overwrite the members.
    const quint64 sessionId = std::exchange(m_sessionId, 0);
    const quint64 listingId = m_listingId;
    setPhase(Phase::Finished);
    setPhase(Phase::Idle);
    emit finished(sessionId, collision, unchecked, listingId);
}

void UploadPreflight::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

bool UploadPreflight::sha256HexOfFile(const QString &path, QByteArray &hex)
{
    hex.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the file in pieces, so its size doesn't matter for memory. The result is set
    // after the last read succeeded, which leaves it empty on a read error.
    if (!hash.addData(&file))
        return false;
    hex = hash.result().toHex();
    return true;
}

}  // namespace rv::plotter
