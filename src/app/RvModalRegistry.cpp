#include "app/RvModalRegistry.h"

#include <algorithm>
#include <utility>

namespace rv::app {

RvModalRegistry::RvModalRegistry(QObject *parent)
    : queue::QueueModalState(parent)
{ }

void RvModalRegistry::registerModal(QObject *modal, ModalKind kind)
{
    if (!modal || m_modals.contains(modal))
        return;
    const auto connection = connect(modal, &QObject::destroyed, this, [this, modal] { unregister(modal); });
    m_modals.insert(modal, Entry {kind, connection});
    emit changed();
}

void RvModalRegistry::unregister(QObject *modal)
{
    const auto it = m_modals.find(modal);
    if (it == m_modals.end())
        return;
    disconnect(it->destroyedConnection);
    const ModalKind kind = it->kind;
    m_modals.erase(it);
    if (kind == ModalKind::EditorSession)
        scheduleReplay();
    emit changed();
}

bool RvModalRegistry::deferWhileEditing(const QString &kind, const QVariantList &args)
{
    if (!hasEditorSession())
        return false;
    if (m_loadPending)
        ++m_droppedCount;
    m_loadPending = true;
    m_pendingKind = kind;
    m_pendingArgs = args;
    return true;
}

void RvModalRegistry::setReplaySuspended(bool suspended)
{
    if (m_replaySuspended == suspended)
        return;
    m_replaySuspended = suspended;
    if (!suspended)
        scheduleReplay();
    emit changed();
}

bool RvModalRegistry::hasKind(ModalKind kind) const
{
    return std::any_of(m_modals.cbegin(), m_modals.cend(), [kind](const Entry &e) { return e.kind == kind; });
}

bool RvModalRegistry::replayAllowed() const
{
    return !m_replaySuspended && m_loadPending && !hasEditorSession();
}

void RvModalRegistry::scheduleReplay()
{
    if (!replayAllowed())
        return;
    // Queued so the handlers of this turn's signals (the editor closing) run first.
    QMetaObject::invokeMethod(this, &RvModalRegistry::replayPendingLoad, Qt::QueuedConnection);
}

void RvModalRegistry::replayPendingLoad()
{
    // The editor may have come back, or the replay been suspended, since it was posted.
    if (!replayAllowed())
        return;
    const QString kind = std::exchange(m_pendingKind, QString());
    const QVariantList args = std::exchange(m_pendingArgs, QVariantList());
    const int dropped = std::exchange(m_droppedCount, 0);
    m_loadPending = false;
    if (dropped > 0)
        emit deferredLoadsDropped(dropped);
    emit deferredLoadReady(kind, args);
}

}  // namespace rv::app
