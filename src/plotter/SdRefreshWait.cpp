/*
 * Asks the link for a card listing and turns whichever comes first, the completion of that refresh
 * or the backstop timer, into one call of the caller's callback. Each start and each cancel raises
 * a generation number, so a slot left over from an older wait finds a different number and does
 * nothing.
 */
#include "plotter/SdRefreshWait.h"

#include <memory>
#include <optional>

#include "plotter/NetworkingLog.h"
#include "plotter/SdCardLink.h"

namespace rv::plotter {

SdRefreshWait::SdRefreshWait(QString backstopWarning, QObject *parent)
    : QObject(parent)
    , m_backstopWarning(std::move(backstopWarning))
{
    m_backstop.setSingleShot(true);
    m_backstop.setInterval(DefaultBackstopMs);
    connect(&m_backstop, &QTimer::timeout, this, [this] {
        qCWarning(logNetworking).noquote() << m_backstopWarning;
        end(false);
    });
}

quint64 SdRefreshWait::start(SdListingSource *link, Listen listen, std::function<void(bool ok)> onEnd)
{
    cancel();
    m_onEnd = std::move(onEnd);
    const quint64 generation = m_generation;
    // Results that arrive while the identifier is still being asked for.
    m_refreshId = 0;
    auto early = std::make_shared<std::optional<bool>>();
    const auto listenNow = [&] {
        m_connection
            = link->connectFilelistCompletedFor(this, [this, generation, early](quint64 id, bool ok) {
                  if (generation != m_generation)
                      return;
                  // While the identifier is still 0 the result can't be matched, so it is kept and
                  // judged once the request has returned.
                  if (m_refreshId == 0)
                      *early = ok;
                  else if (id == m_refreshId)
                      end(ok);
              });
    };
    if (listen == Listen::BeforeAsking)
        listenNow();
    const quint64 refreshId = link->requestFileListRefresh();
    m_refreshId = refreshId;
    // If the request led to a cancel() or another start(), this call must not arm the timer or end
    // the newer wait.
    if (generation != m_generation)
        return refreshId;
    if (listen == Listen::AfterAsking) {
        listenNow();
    } else if (refreshId == 0 || early->has_value()) {
        end(early->value_or(false));
        return refreshId;
    }
    m_backstop.start();
    return refreshId;
}

void SdRefreshWait::cancel()
{
    ++m_generation;
    m_backstop.stop();
    disconnect(m_connection);
    m_onEnd = nullptr;
}

void SdRefreshWait::end(bool ok)
{
    // The callback is moved out before cancel() clears it, and runs last so that it may start a
    // new wait.
    std::function<void(bool)> onEnd = std::move(m_onEnd);
    cancel();
    if (onEnd)
        onEnd(ok);
}

}  // namespace rv::plotter
