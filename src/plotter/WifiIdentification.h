#pragma once

#include <QObject>
#include <QString>

#include "plotter/LinkTuning.h"

class QByteArray;
class QUrl;

namespace rv::plotter {

class ConnectionState;
class DetectedFirmware;
class HttpCommandQueue;
class LinkSettings;
class LinkTrace;
class WifiChannel;

// Asks the Wi-Fi plotter which firmware it runs: the question waits while a
// transfer holds the controller, a bare "ok" is asked again a few times, and
// an answer to a question of an earlier session is dropped.
class WifiIdentification : public QObject
{
    Q_OBJECT

public:
    // The settings give the plotter address (none saved: no question); the
    // firmware is set from the answer, unless it was read over USB.
    WifiIdentification(const LinkSettings &settings, const ConnectionState &connection,
        const WifiChannel &channel, DetectedFirmware &firmware, const LinkTrace &trace,
        HttpCommandQueue *httpQueue, QObject *parent = nullptr);
    ~WifiIdentification() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    void requestVersion();
    // A new question: earlier answers no longer count.
    void restart();
    // The question a transfer held back, once the line is free.
    void runDeferred();
    // Forgets the question of the session that ended.
    void resetSession();

private:
    void onReply(const QByteArray &body, quint64 generation);

    bool firmwareKnownOverUsb() const;

    const LinkSettings &m_settings;
    const ConnectionState &m_connection;
    const WifiChannel &m_channel;
    DetectedFirmware &m_firmware;
    const LinkTrace &m_trace;
    HttpCommandQueue *m_httpQueue;
    LinkTuning m_tuning;

    quint64 m_generation = 0;
    int m_bareAnswers = 0;
    bool m_deferred = false;
};

}  // namespace rv::plotter
