#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "plotter/JXModemManager.h"
#include "plotter/LinkTuning.h"

namespace rv::plotter {

class ConnectionState;
class JUSBChannel;
class LinkClock;
class UploadStatus;

// A file's XModem transfer over the USB line: the sender and the line's data
// while it runs, the quiet after it while the controller closes the received
// file, and the status poll once the upload is over.
class XModemTransfer : public QObject
{
    Q_OBJECT

public:
    // The sender's time-outs are taken from tuning once, here. The transfer
    // marks the line held and the upload uploading as it begins.
    XModemTransfer(JUSBChannel &channel, ConnectionState &connection, UploadStatus &uploadStatus,
        const LinkClock &clock, const LinkTuning &tuning, QObject *parent = nullptr);
    ~XModemTransfer() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    JXModemManager &sender() { return m_sender; }
    const JXModemManager &sender() const { return m_sender; }

    // The sender's events are announced from now on.
    void wire();
    // Cuts the sender from the line and from the link.
    void unwire();
    // The link's state first, then the sender writes the command, then the
    // line's data goes to it.
    void begin(const QString &command, const QString &filePath);
    // The line's data goes back to the link's reader only.
    void releaseLine();
    // Drops the sender's error reports; its other signals still come.
    void silenceErrors();
    // Cancels without the sender's signals reaching the link.
    void cancelUnheard();
    // The sender is waiting for the controller or sending.
    bool senderActive() const;

    // The quiet after a transfer, from its end.
    void noteEnded();
    bool inQuiet() const;
    qint64 endedAtMs() const { return m_endedAtMs; }

    void startPoll() { m_pollTimer.start(m_tuning.postTransferPollMs); }
    void stopPoll() { m_pollTimer.stop(); }
    void poll();
    int pollCount() const { return m_pollCount; }
    void stopTimers();

Q_SIGNALS:
    // The line's data goes to the sender, not to the link's reader.
    void lineTaken();
    void progress(int percent);
    void retrying(int block, int attempt, int maxRetries);
    void failed(const QString &message);
    void completed();
    void cancelled();
    // The controller has had its time to close the file: held lines may go.
    void quietEnded();
    // The post-transfer poll is due.
    void pollDue();
    void statusQueryDue();

private:
    void onQuietTimer();

    JUSBChannel &m_channel;
    ConnectionState &m_connection;
    UploadStatus &m_uploadStatus;
    const LinkClock &m_clock;
    LinkTuning m_tuning;
    JXModemManager m_sender;
    QTimer m_quietTimer;
    QTimer m_pollTimer;
    qint64 m_endedAtMs = 0;
    int m_pollCount = 0;
};

}  // namespace rv::plotter
