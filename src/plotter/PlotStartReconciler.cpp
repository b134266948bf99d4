/*
 * Works through delayed steps: start() asks for a status report, a timer later calls
 * beginRefresh() to list the card, and reconcile() weighs the machine state first and the listing
 * second. m_generation ties the steps together: start(), reset() and finish() raise it, and each
 * delayed callback compares the number it captured, so the steps of an abandoned run do nothing.
 * Verdicts leave through finish(), which emits finished(); reset() ends a run without it.
 */
#include "plotter/PlotStartReconciler.h"

#include <QCoreApplication>
#include <QDateTime>

#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"

namespace rv::plotter {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PlotStartReconciler", text);
}

QString unconfirmedText()
{
    return tr("Could not confirm whether this plot ran. Check the plotter and the card before retrying.");
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

PlotStartReconciler::PlotStartReconciler(SdCardLink *link, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_refresh(QStringLiteral(
          "PlotStartReconciler: refresh backstop fired; reconciling with an untrusted listing"))
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{ }

void PlotStartReconciler::start(
    quint64 attemptId, const QString &filePath, qint64 sentAtMs, int windowMs, const QString &firmwareReply)
{
    // Raised before the new values are stored, so that a probe timer or recheck left from the
    // previous run cannot act on them.
    ++m_generation;
    m_refresh.cancel();
    m_attemptId = attemptId;
    m_filePath = filePath;
    m_sentAtMs = sentAtMs;
    m_windowMs = windowMs;
    m_firmwareReply = firmwareReply;
    m_recheckDone = false;
    m_refreshId = 0;
    m_blockedReasonAtRequest.clear();
    m_busyAtRequest = false;
    setPhase(Phase::Probing);
    // With no link or no attempt there is nothing to ask, and finished() is emitted before start()
    // returns.
    if (!m_link || attemptId == 0) {
        finish(Unconfirmed, unconfirmedText(), false);
        return;
    }
    m_link->requestMachineStatQuery();
    const quint64 generation = m_generation;
    // The delay gives the status report time to come in, since beginRefresh() records the machine
    // state it finds.
    QTimer::singleShot(m_probeDelayMs, this, [this, generation] {
        if (generation == m_generation)
            beginRefresh();
    });
}

void PlotStartReconciler::reset()
{
    ++m_generation;
    m_refresh.cancel();
    m_attemptId = 0;
    setPhase(Phase::Idle);
}

void PlotStartReconciler::beginRefresh()
{
    setPhase(Phase::Refreshing);
    // Both values are kept for reconcile(), which runs later: the reason goes into its log line,
    // and a machine that is busy now accounts for a failed refresh even if it is idle again by
    // then.
    m_blockedReasonAtRequest = m_link->refreshBlockedReason();
    m_busyAtRequest = isMachineBusy(m_link->machineState());
    // Listening starts once the identifier is known: a refresh that ends while
    // it is being asked for goes unseen and the backstop decides.
    const quint64 generation = m_generation;
    m_refreshId = m_refresh.start(m_link, SdRefreshWait::Listen::AfterAsking, [this, generation](bool ok) {
        if (generation == m_generation)
            reconcile(ok);
    });
}

// Once the machine is idle and the listing trusted, a marked file gives StartedCompleted, an
// absent one NeverRan, and an unmarked one Unconfirmed after at most one recheck. Whatever fails
// the earlier checks is Unconfirmed.
void PlotStartReconciler::reconcile(bool ok)
{
    const MachineState state = m_link ? m_link->machineState() : MachineState::Unknown;
    const QString stateText = m_link ? m_link->machineStateText() : QString();
    if (isMachineBusy(state) || (!ok && m_busyAtRequest)) {
        qCInfo(logNetworking).noquote()
            << "PlotStartReconciler: plotter busy (" << stateText
            << ") sdField=" << peerTextForLog(m_link ? m_link->lastStatusSdField() : QString())
            << "-> Unconfirmed";
        finishUnconfirmed(tr("The plotter was busy with another file — this plot was not confirmed. Check "
                             "the plotter before retrying."));
        return;
    }
    // A null link was read as Unknown above and so gets no further than this, which is why m_link
    // is used unchecked below.
    if (state != MachineState::Idle) {
        qCInfo(logNetworking).noquote()
            << "PlotStartReconciler: status" << stateText << "is not Idle -> Unconfirmed";
        finishUnconfirmed(unconfirmedText());
        return;
    }
    const sdFilesModel *model = m_link->filemodel();
    const bool trusted = ok && model && model->listingComplete() && !model->treeDepthLimited();
    if (!trusted) {
        qCInfo(logNetworking).noquote() << "PlotStartReconciler: listing not trustworthy"
                                        << "(ok=" << (ok ? "true" : "false") << ") -> Unconfirmed;"
                                        << "blockedReasonAtRequest=" << m_blockedReasonAtRequest;
        finishUnconfirmed(unconfirmedText());
        return;
    }
    const QString name = baseName(m_filePath);
    // The mark is ignored here because a file that ran to its end is listed under its marked name
    // and would otherwise look absent.
    const bool present = model->containsPathIgnoringCompletionMark(m_filePath);
    const bool marked = model->isCompleted(name);
    if (present && marked) {
        qCInfo(logNetworking).noquote()
            << "PlotStartReconciler:" << m_filePath << "is present and completion-marked -> StartedCompleted";
        finish(StartedCompleted, QString(), false);
        return;
    }
    if (present) {
        const qint64 sinceSent = m_clock() - m_sentAtMs;
        if (m_sentAtMs > 0 && !m_recheckDone && sinceSent < m_windowMs) {
            // Still inside the start window: the mark may yet appear. Look once more when it closes.
            m_recheckDone = true;
            // Fires one millisecond after the window closes: with a window of 15000 ms and 4000 ms
            // gone, in 11001 ms. The cap matters when the clock was set back: at -60000 ms the
            // wait would be 75001 ms, and is held to 15000.
            const qint64 delay = std::min<qint64>(m_windowMs, m_windowMs - sinceSent + 1);
            const quint64 generation = m_generation;
            // The second pass keeps the first one's ok but reads the machine state and the model
            // as they are by then. m_recheckDone stops it from scheduling a third.
            QTimer::singleShot(int(delay), this, [this, generation, ok] {
                if (generation == m_generation)
                    reconcile(ok);
            });
            return;
        }
        qCInfo(logNetworking).noquote() << "PlotStartReconciler:" << m_filePath
                                        << "present but un-marked -> Unconfirmed (no re-dispatch)";
        finishUnconfirmed(unconfirmedText());
        return;
    }
    qCInfo(logNetworking).noquote() << "PlotStartReconciler:" << m_filePath
                                    << "absent under both names -> Failed (never ran)";
    // The one finish() call with neverRan set. It relies on the trust check above, as a partial
    // listing could lack a file that the card holds.
    finish(NeverRan, tr("%1 is no longer on the plotter's card.").arg(name), true);
}

void PlotStartReconciler::finishUnconfirmed(const QString &reason)
{
    if (m_firmwareReply.isEmpty()) {
        finish(Unconfirmed, reason, false);
        return;
    }
    // arg() applies to the tr() part alone, so a percent sequence inside reason stays as it is.
    finish(Unconfirmed,
        reason + u' ' + tr("The plotter reported \"%1\" when the plot was sent.").arg(m_firmwareReply),
        false);
}

void PlotStartReconciler::finish(int outcome, const QString &reason, bool neverRan)
{
    m_refresh.cancel();
    ++m_generation;
    // The id is taken out and the phase brought back to Idle before finished() goes out, because a
    // slot may call reset() or start() from it; nothing after the signal may touch the state
    // again.
    const quint64 attemptId = std::exchange(m_attemptId, 0);
    // Finished lasts for a single phaseChanged(); whoever reads phase() later sees Idle.
    setPhase(Phase::Finished);
    setPhase(Phase::Idle);
    emit finished(attemptId, outcome, reason, neverRan);
}

void PlotStartReconciler::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

QString PlotStartReconciler::refusalMessage(int code, const QString &reply, const QString &filePath)
{
    const QString name = baseName(filePath);
    QStringList lines = reply.split(u'\n');
    // The lines are compared whole below, so a carriage return left by the split would hide them:
    // "Busy\r\nerror:8" has to yield "Busy".
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    const QString busy = tr("The plotter was busy, so the plot did not start.");
    const QString cannotPrepare
        = tr("The plotter could not prepare %1 to run, so nothing was plotted.").arg(name);
    if (code == 120)
        return busy;
    if (code == 70)
        return cannotPrepare;
    if (code == 8) {
        return lines.contains(QStringLiteral("Busy")) ? busy
                                                      : tr("The plotter is in an alarm state, so the plot "
                                                           "did not start. Clear the alarm and try again.");
    }
    // Placed ahead of the next codes so that the text outranks them: a reply with this line and
    // code 66 gets the preparation message, not the one about opening the file.
    if (lines.contains(QStringLiteral("Cannot prepare file to run")))
        return cannotPrepare;
    if (code == 65 || code == 66)
        return tr("%1 could not be opened on the plotter's card, so nothing was plotted.").arg(name);
    if (code == 60)
        return tr("The plotter's SD card is missing or could not be read, so nothing was plotted.");
    return tr("The plotter refused to start the plot (error:%1), so nothing was plotted.").arg(code);
}

}  // namespace rv::plotter
