#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "plotter/JXModemManager.h"
#include "plotter/LinkTuning.h"

namespace rv::plotter {

class JUSBChannel;

// A file's XModem transfer over the USB line: the sender and the line's data
// while it runs, the quiet after it while the controller closes the received
// file, and the status poll once the upload is over.
class XModemTransfer : public QObject
{
    Q_OBJECT

public:
    // What the transfer tells the link it runs over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual qint64 nowMs() const = 0;
        // The transfer holds the line from now on.
        virtual void transferStarted() = 0;
        // The line's data goes to the sender, not to the link's reader.
        virtual void stopReadingLines() = 0;
        virtual void progress(int percent) = 0;
        virtual void retrying(int block, int attempt, int maxRetries) = 0;
        virtual void failed(const QString &message) = 0;
        virtual void completed() = 0;
        virtual void cancelled() = 0;
        // The controller has had its time to close the file: held lines may go.
        virtual void quietEnded() = 0;
        // The post-transfer poll is due.
        virtual void pollDue() = 0;
        virtual void sendStatusQuery() = 0;
    };

    // The sender's time-outs are taken from tuning once, here.
    XModemTransfer(std::unique_ptr<Link> link, JUSBChannel &channel, const LinkTuning &tuning,
        QObject *parent = nullptr);
    ~XModemTransfer() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    JXModemManager &sender() { return m_sender; }
    const JXModemManager &sender() const { return m_sender; }

    // The sender's signals reach the link from now on.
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

private:
    void onQuietTimer();

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    JUSBChannel &m_channel;
    LinkTuning m_tuning;
    JXModemManager m_sender;
    QTimer m_quietTimer;
    QTimer m_pollTimer;
    qint64 m_endedAtMs = 0;
    int m_pollCount = 0;
};

}  // namespace rv::plotter
