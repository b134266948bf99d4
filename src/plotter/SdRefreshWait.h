#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace rv::plotter {

class SdListingSource;

// One wait of a card operation for the end of a card listing refresh that it
// asks the link for, bounded by a backstop. The end is reported once, with the
// refresh's ok flag, or with false (after a warning) when the backstop fires.
class SdRefreshWait : public QObject
{
    Q_OBJECT

public:
    // Whether to listen before asking: only then does a refresh that the link
    // ends while it is being asked for count.
    enum class Listen { BeforeAsking, AfterAsking };

    static constexpr int DefaultBackstopMs = 15000;

    // backstopWarning: what to log (category "rivvel.networking") when the backstop fires.
    SdRefreshWait(QString backstopWarning, QObject *parent = nullptr);

    void setBackstopMs(int ms) { m_backstop.setInterval(ms); }

    // Asks the link for a refresh and returns its identifier. onEnd runs once,
    // later; with BeforeAsking it may run before this returns, when the refresh
    // ended while being asked for or the link gave no identifier.
    quint64 start(SdListingSource *link, Listen listen, std::function<void(bool ok)> onEnd);
    // Forgets the wait: onEnd will not run.
    void cancel();
    // The identifier of the last refresh asked for (0 until the link gave one).
    quint64 refreshId() const { return m_refreshId; }

private:
    void end(bool ok);

    QString m_backstopWarning;
    QTimer m_backstop;
    QMetaObject::Connection m_connection;
    std::function<void(bool ok)> m_onEnd;
    quint64 m_refreshId = 0;
    quint64 m_generation = 0;
};

}  // namespace rv::plotter
