#pragma once

#include <QObject>
#include <QString>

namespace rv::plotter {

class ConnectionErrorReport;
class ConnectionState;
class JUSBChannel;
class ReceivePath;
class UploadSessions;
class UploadStatus;
class UsbLink;
class XModemTransfer;

// The one writer of USB command lines outside the command queue. While the
// plotter is busy only single real-time characters pass; nothing passes to a
// controller that boots or is being identified, nor into an XModem transfer
// and the quiet after it. A transfer start is only let through to an idle
// plotter and an upload that holds the card.
class UsbLineGate : public QObject
{
    Q_OBJECT

public:
    // Command types of USB lines: reported when a line is dropped, and a
    // transfer start is told apart.
    enum CommandType { General = 0, Home = 3, Pause = 4, Resume = 5, TransferStart = 6 };

    // uploadFile is the file the upload that starts a transfer sends.
    UsbLineGate(const ConnectionState &connection, const ReceivePath &receive, const UsbLink &usb,
        JUSBChannel &channel, const XModemTransfer &transfer, UploadStatus &uploadStatus,
        UploadSessions &sessions, ConnectionErrorReport &errors, const QString &uploadFile,
        QObject *parent = nullptr);
    ~UsbLineGate() override;

    // False when the line was dropped or not written whole.
    bool write(const QString &command, int commandType);

Q_SIGNALS:
    // A line the busy plotter would not have taken.
    void commandDropped(int commandType, QString machineStat);
    // The transfer may start: the XModem sender takes it from here.
    void transferStartAdmitted(QString command);
    // The line was not written whole: what waits for an answer to it gives up.
    void writeFailed();

private:
    const ConnectionState &m_connection;
    const ReceivePath &m_receive;
    const UsbLink &m_usb;
    JUSBChannel &m_channel;
    const XModemTransfer &m_transfer;
    UploadStatus &m_uploadStatus;
    UploadSessions &m_sessions;
    ConnectionErrorReport &m_errors;
    const QString &m_uploadFile;
};

}  // namespace rv::plotter
