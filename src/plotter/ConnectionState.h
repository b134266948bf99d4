#pragma once

#include <QObject>
#include <QString>

namespace rv::plotter {

class ReceivePath;
class UsbLink;

// What the interface shows of being connected: whether the USB line is open,
// whether a Wi-Fi connection is being tried, the connection state the
// plotter card shows ("connecting", "connected" or "disconnected"), whether a
// file transfer holds the line, and the
// generation that every change of connection counts up, so work begun on an
// earlier connection can tell it is stale.
class ConnectionState : public QObject
{
    Q_OBJECT

public:
    ConnectionState();
    ~ConnectionState() override;

    // The state the plotter card shows also reads the machine state and the
    // USB link's watch; both are built after the connection state, which
    // every other part of the link asks first.
    void watch(const ReceivePath &receive, const UsbLink &usb);

    bool serialOpen() const { return m_serialOpen; }
    // Announced on every write, changed or not.
    void setSerialOpen(bool open);
    // The line closed; announceSerialClosed follows once the link has caught
    // up, so what listens in between already reads it closed.
    void noteSerialClosed() { m_serialOpen = false; }
    void announceSerialClosed();
    // Announces the line's state again, changed or not.
    void announceSerialOpen();

    bool tryingToConnect() const { return m_tryingToConnect; }
    // Announced only on a change.
    void setTryingToConnect(bool trying);
    // A (re)initialized line ends any attempt; announced even when none was made.
    void endConnectAttempt();

    // The state as last announced.
    QString uiState() const { return m_uiState; }
    // The state the link is in right now.
    QString currentUiState() const;
    bool connecting() const { return currentUiState() == QLatin1String("connecting"); }
    // Takes the current state as the announced one, without announcing it.
    void primeUiState() { m_uiState = currentUiState(); }
    // Announces the current state if it differs from the last announced.
    void updateUiState();

    // A file transfer holds the line, over USB or Wi-Fi.
    bool transferInProgress() const { return m_transferInProgress; }
    void setTransferInProgress(bool inProgress) { m_transferInProgress = inProgress; }

    quint64 generation() const { return m_generation; }
    void bumpGeneration();

Q_SIGNALS:
    // A new connection: what was agreed on the previous one no longer holds.
    void generationChanged();
    void serialOpenChanged(bool open);
    void tryingToConnectChanged(bool trying);
    void uiStateChanged();

private:
    const ReceivePath *m_receive = nullptr;
    const UsbLink *m_usb = nullptr;
    bool m_serialOpen = false;
    bool m_tryingToConnect = false;
    QString m_uiState;
    bool m_transferInProgress = false;
    quint64 m_generation = 0;
};

}  // namespace rv::plotter
