/*
 * Lends the card out as a move-only token and takes it back when that token is released,
 * overwritten or destroyed. tryAcquire sets the busy flag and the kind, and a token's release
 * reaches releaseFromToken, which clears the flag. Neither class locks its members, so owner and
 * tokens belong on one thread.
 */
#include "plotter/SdOperationOwner.h"

#include <QCoreApplication>

namespace rv::plotter {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SdOperationOwner", text);
}

QString kindText(int kind)
{
    switch (static_cast<SdOpKind>(kind)) {
    case SdOpKind::Upload:
        return tr("an upload");
    case SdOpKind::Delete:
        return tr("a delete");
    case SdOpKind::SdCleanup:
        return tr("SD card cleanup");
    case SdOpKind::PlotStart:
        return tr("starting a plot");
    }
    return tr("another operation");
}

}  // namespace

SdOpToken::SdOpToken(SdOperationOwner *owner)
    : m_owner(owner)
{ }

SdOpToken::SdOpToken(SdOpToken &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
{ }

SdOpToken &SdOpToken::operator=(SdOpToken &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

SdOpToken::~SdOpToken()
{
    release();
}

void SdOpToken::release()
{
    // Empties m_owner before calling the owner, so a repeated release, even from a busyChanged
    // handler, finds null and does nothing.
    if (SdOperationOwner *owner = std::exchange(m_owner, nullptr))
        owner->releaseFromToken();
}

SdOperationOwner::SdOperationOwner(QObject *parent)
    : QObject(parent)
{ }

SdOpToken SdOperationOwner::tryAcquire(SdOpKind kind, QString *whyNot)
{
    if (m_busy) {
        if (whyNot)
            *whyNot = tr("The plotter is busy with %1. Wait for it to finish, then try again.")
                          .arg(kindText(m_kind));
        return {};
    }
    // Set before busyChanged goes out, so a directly connected handler sees the new kind and is
    // refused if it tries to acquire.
    m_busy = true;
    m_kind = static_cast<int>(kind);
    if (whyNot)
        whyNot->clear();
    emit busyChanged();
    return SdOpToken(this);
}

void SdOperationOwner::releaseFromToken()
{
    if (!m_busy)
        return;
    m_busy = false;
    emit busyChanged();
}

}  // namespace rv::plotter
