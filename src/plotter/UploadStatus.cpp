/*
 * Holds where one upload stands and turns it into signals and texts to show. A state change goes
 * through setState(), which clears what the new state makes stale, then stores the state and only
 * then emits stateChanged. fail() builds on this and records the error before it enters Error, so
 * slots reacting to the change already find the text. stateMessage() also reads the success and
 * verification fields, so these belong in place before Completing is entered.
 */
#include "plotter/UploadStatus.h"

#include <QCoreApplication>

namespace rv::plotter {

namespace {

// The texts keep the link manager's translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("JNetworkManager", text);
}

}  // namespace

UploadStatus::UploadStatus() = default;

UploadStatus::~UploadStatus() = default;

void UploadStatus::setState(State state)
{
    Q_EMIT stateWritten(state);
    if (state == m_state)
        return;
    if (state != State::Completing)
        m_verified = false;
    // Clearing the reason resets m_verifyInterrupted too, because setUnverifiedReason() keeps that
    // flag only beside a non-empty reason.
    if (state == State::Idle)
        setUnverifiedReason(QString());
    // m_state still holds the old value here, so a slot that calls state() sees the state being
    // left; the same holds for the auto-upload signal below.
    Q_EMIT stateLeaving(m_state, state);
    if (state == State::Completing || state == State::Error)
        setAutoUploadRequested(false);
    m_state = state;
    Q_EMIT stateChanged();
}

bool UploadStatus::active() const
{
    return m_state != State::Idle && m_state != State::Completing && m_state != State::Error;
}

QString UploadStatus::stateMessage() const
{
    switch (m_state) {
    case State::Idle:
        return tr("Ready to upload");
    case State::Connecting:
        return tr("Connecting to plotter...");
    case State::WaitingForMachine:
        return tr("Waiting for machine to be ready...");
    case State::Scanning:
        return tr("Scanning SD card...");
    case State::CleanupPrompt:
        return tr("Cleanup recommended");
    case State::Cleaning:
        return tr("Cleaning up old files...");
    case State::Uploading:
        return tr("Uploading file...");
    case State::Verifying:
        return tr("Verifying upload\u2026");
    case State::Completing:
        if (!m_succeeded)
            return tr("Upload cancelled");
        // Must be tested before m_unverifiedReason: an interrupted check also carries a reason, so
        // the more general text would win otherwise.
        if (m_verifyInterrupted)
            return tr("Upload sent, but the link to the plotter was lost before it could be checked");
        if (!m_unverifiedReason.isEmpty())
            return tr("Upload finished but could not be verified \u2014 press Plot to start");
        return tr("Upload complete!");
    case State::Error:
        return tr("Upload to plotter");
    case State::Resetting:
        return tr("Resetting machine...");
    }
    return tr("Unknown state");
}

// When the state is already Error, setState() returns early and no stateChanged follows, but the
// text is still replaced and errorChanged and completed(false) still go out.
void UploadStatus::fail(const QString &message, bool raise)
{
    m_lastError = message;
    m_succeeded = false;
    if (raise)
        Q_EMIT errorRaised(message);
    Q_EMIT errorChanged();
    setState(State::Error);
    Q_EMIT completed(false);
}

void UploadStatus::announceLastError(const QString &message)
{
    m_lastError = message;
    Q_EMIT errorChanged();
}

void UploadStatus::setPercent(float percent)
{
    m_percent = percent;
    Q_EMIT percentChanged(percent);
}

void UploadStatus::setSdRelName(const QString &name, bool notify)
{
    m_sdRelName = name;
    if (notify)
        Q_EMIT sdRelNameChanged();
}

// A silent change is not made up for later: after a call with notify false, repeating the same
// value returns early and emits nothing.
void UploadStatus::setAutoUploadRequested(bool requested, bool notify)
{
    if (requested == m_autoUploadRequested)
        return;
    m_autoUploadRequested = requested;
    if (notify)
        Q_EMIT autoUploadRequestedChanged(requested);
}

QString UploadStatus::blockedReason(MachineState state)
{
    switch (state) {
    case MachineState::Unknown:
        return tr("Not connected to plotter - waiting for machine status");
    case MachineState::Idle:
        return {};
    case MachineState::Home:
        return tr("Machine is currently homing - please wait");
    case MachineState::Alarm:
        return tr("Machine is in alarm state - please clear alarm first");
    case MachineState::Run:
        return tr("Machine is currently plotting - please wait for job to complete");
    case MachineState::Hold:
        return tr("Machine is paused - please resume or cancel current job");
    case MachineState::Reboot:
        return tr("Machine is rebooting - please wait");
    default:
        return tr("Machine is busy");
    }
}

}  // namespace rv::plotter
