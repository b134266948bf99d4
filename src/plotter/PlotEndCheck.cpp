/*
 * Keeps one path and percentage, asks for a fresh card listing, and turns its result into a log
 * line alone or into one of two signals with text for the user. start() stores the pair and leaves
 * the waiting to SdRefreshWait, whose callback runs finish(); finish() then reads the model that
 * the listing filled. The pair is read only when the listing ends, so a second start() replaces
 * what the first would have reported.
 */
#include "plotter/PlotEndCheck.h"

#include "plotter/NetworkingLog.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadRequest.h"

namespace rv::plotter {

PlotEndCheck::PlotEndCheck(SdListingSource &listing, QObject *parent)
    : QObject(parent)
    , m_listing(listing)
    , m_refresh(QStringLiteral("plot end check: the card listing did not end"), this)
{ }

void PlotEndCheck::start(const QString &path, int percent)
{
    m_path = path;
    m_percent = percent;
    qCInfo(logNetworking).noquote() << "plot end check:" << path << "ended while the link was down (it was at"
                                    << percent << "% when the link went); asking the card";
    // A listing that never ends tells as one that failed: the card could not be read.
    m_refresh.start(&m_listing, SdRefreshWait::Listen::BeforeAsking, [this](bool ok) { finish(ok); });
}

void PlotEndCheck::finish(bool ok)
{
    const sdFilesModel *files = m_listing.filemodel();
    // A successful refresh is not enough: in a partial or depth-limited listing a missing file or
    // mark proves nothing, so such a listing counts as a card that could not be read.
    const bool trustworthy = ok && files && files->listingComplete() && !files->treeDepthLimited();
    // The mark is looked up under the last path component, the presence further down under the
    // whole path.
    if (trustworthy && files->isCompleted(lastPathComponent(m_path))) {
        qCInfo(logNetworking).noquote() << "plot end check:" << m_path << "is marked as run to its end";
        return;
    }
    // Only a file the card holds unmarked was cut short; one it lacks may
    // have been deleted at the plotter after its plot.
    const bool heldUnmarked = trustworthy && files->containsPath(m_path);
    qCWarning(logNetworking).noquote() << "plot end check:" << m_path
                                       << (heldUnmarked         ? "is not marked as run to its end"
                                                  : trustworthy ? "is no longer on the card"
                                                                : "could not be checked on the card");
    if (heldUnmarked) {
        Q_EMIT notFinished(m_path,
            tr("The link to the plotter went while it was plotting %1, at %2%, and the plotter's card "
               "does not mark it as finished: the rest of the plot was not drawn. Check the sheet before "
               "plotting it again.")
                .arg(m_path)
                .arg(m_percent));
        return;
    }
    // In both texts the path is argument 1 and the percentage argument 2, so one arg() chain
    // serves either.
    const QString text = trustworthy
        ? tr("The link to the plotter went while it was plotting %1, at %2%, and the file is no longer "
             "on the plotter's card to tell whether it finished. Check the sheet before plotting it again.")
        : tr("The link to the plotter went while it was plotting %1, at %2%, and the plotter's card "
             "could not be read to tell whether it finished. Check the sheet before plotting it again.");
    Q_EMIT endUnknown(m_path, text.arg(m_path).arg(m_percent));
}

}  // namespace rv::plotter
