#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "queue/QueueModalState.h"

namespace rv::app {

// The open modal dialogs and windows by kind, so unattended work can wait for
// the user, and the one external load that arrived while an editor was open.
// The job queue reads it as its modal state.
class RvModalRegistry : public queue::QueueModalState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RvModalRegistry is uncreatable; access via App.modalRegistry")
    Q_PROPERTY(bool hasUserReviewModal READ hasUserReviewModal NOTIFY changed)
    Q_PROPERTY(bool hasSystemBusyModal READ hasSystemBusyModal NOTIFY changed)
    Q_PROPERTY(bool hasBlocking READ hasBlocking NOTIFY changed)
    Q_PROPERTY(bool hasEditorSession READ hasEditorSession NOTIFY changed)
    Q_PROPERTY(bool replaySuspended READ replaySuspended NOTIFY changed)

public:
    enum class ModalKind { UserReview = 0, SystemBusy = 1, EditorSession = 2 };
    Q_ENUM(ModalKind)

    explicit RvModalRegistry(QObject *parent = nullptr);

    Q_INVOKABLE void registerModal(QObject *modal, rv::app::RvModalRegistry::ModalKind kind);
    Q_INVOKABLE void unregister(QObject *modal);
    // True when the load was kept for after the editor session; false means
    // the caller carries it out now.
    Q_INVOKABLE bool deferWhileEditing(const QString &kind, const QVariantList &args);
    Q_INVOKABLE int deferredLoadCount() const { return m_loadPending ? 1 : 0; }
    Q_INVOKABLE void setReplaySuspended(bool suspended);

    bool hasUserReviewModal() const override { return hasKind(ModalKind::UserReview); }
    bool hasSystemBusyModal() const override { return hasKind(ModalKind::SystemBusy); }
    bool hasBlocking() const { return hasUserReviewModal() || hasSystemBusyModal(); }
    bool hasEditorSession() const override { return hasKind(ModalKind::EditorSession); }
    bool replaySuspended() const override { return m_replaySuspended; }

signals:
    // changed() comes from the modal state.
    void dismissUserReviewModalsRequested();
    void deferredLoadReady(const QString &kind, const QVariantList &args);
    void deferredLoadsDropped(int count);

private:
    struct Entry
    {
        ModalKind kind;
        QMetaObject::Connection destroyedConnection;
    };

    bool hasKind(ModalKind kind) const;
    bool replayAllowed() const;
    void scheduleReplay();
    void replayPendingLoad();

    QHash<QObject *, Entry> m_modals;
    bool m_loadPending = false;
    QString m_pendingKind;
    QVariantList m_pendingArgs;
    int m_droppedCount = 0;
    bool m_replaySuspended = false;
};

}  // namespace rv::app
