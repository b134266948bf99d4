#pragma once

#include <QObject>
#include <QString>

#include "plotter/JNetworkManager.h"

namespace rv::plotter {

// The state of an upload as the UI reads it: where the upload stands, whether
// it succeeded and was verified, its error text, its progress, the card name
// it is written under and the folder it goes to. Every change that the UI
// watches is announced by a signal; what the link itself stops or starts on a
// change of state (timers, the auto-plot) is the link's business.
class UploadStatus : public QObject
{
    Q_OBJECT

public:
    // The state's one home is the link's QML surface.
    using State = JNetworkManager::UploadState;

    UploadStatus();
    ~UploadStatus() override;

    State state() const { return m_state; }
    // Idle clears the unverified reason; every state but Completing forgets
    // the verification; Completing and Error drop the auto-upload request.
    void setState(State state);
    // Still on its way: neither idle nor ended.
    bool active() const;
    QString stateMessage() const;

    // Why no upload can start while the plotter is in this state; empty when idle.
    static QString blockedReason(MachineState state);

    // A failure after dispatch: the error text, the state Error, the signals.
    void fail(const QString &message, bool raise);

    bool succeeded() const { return m_succeeded; }
    void setSucceeded(bool succeeded) { m_succeeded = succeeded; }
    bool verified() const { return m_verified; }
    void setVerified(bool verified) { m_verified = verified; }
    // Set when the upload ended without a verdict on the card file;
    // interrupted when the link went before the card could be asked at all.
    const QString &unverifiedReason() const { return m_unverifiedReason; }
    bool verifyInterrupted() const { return m_verifyInterrupted; }
    void setUnverifiedReason(const QString &reason, bool interrupted = false)
    {
        m_unverifiedReason = reason;
        m_verifyInterrupted = interrupted && !reason.isEmpty();
    }

    const QString &lastError() const { return m_lastError; }
    // Unannounced; the caller announces once it is done.
    void setLastError(const QString &message) { m_lastError = message; }
    void announceLastError(const QString &message);

    float percent() const { return m_percent; }
    // Announced on every write, changed or not.
    void setPercent(float percent);

    // The card path the upload is written to.
    const QString &sdRelName() const { return m_sdRelName; }
    void setSdRelName(const QString &name, bool notify);
    // The card name of the file just uploaded, which a plot start may run.
    const QString &cardName() const { return m_cardName; }
    void setCardName(const QString &name) { m_cardName = name; }
    const QString &targetRelDir() const { return m_targetRelDir; }
    void setTargetRelDir(const QString &dir) { m_targetRelDir = dir; }

    bool autoUploadRequested() const { return m_autoUploadRequested; }
    // Announced only when it changes, and only if asked.
    void setAutoUploadRequested(bool requested, bool notify = true);

Q_SIGNALS:
    // Every write of the state, changed or not, before it is compared.
    void stateWritten(rv::plotter::UploadStatus::State state);
    // A change of state about to take effect.
    void stateLeaving(rv::plotter::UploadStatus::State from, rv::plotter::UploadStatus::State to);
    void stateChanged();
    void errorChanged();
    // The failure the user is told about, as opposed to a changed text.
    void errorRaised(const QString &message);
    void completed(bool result);
    void percentChanged(float percent);
    void sdRelNameChanged();
    void autoUploadRequestedChanged(bool requested);

private:
    State m_state = State::Idle;
    bool m_succeeded = false;
    bool m_verified = false;
    QString m_unverifiedReason;
    bool m_verifyInterrupted = false;
    QString m_lastError;
    float m_percent = -1.0f;
    QString m_sdRelName;
    QString m_cardName;
    QString m_targetRelDir;
    bool m_autoUploadRequested = false;
};

}  // namespace rv::plotter
