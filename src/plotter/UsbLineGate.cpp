/*
 * Decides whether a command line may go out on the serial port now. The checks run from the boot
 * hold through the busy machine and a running transfer to the closed port, and an ordinary line
 * that passes them is written and flushed. A transfer start is not written here: it leaves by
 * signal once the upload has taken the card gate. A busy drop and a short write are signalled and
 * reported, a refused start fails the upload status, and the other refusals only return false.
 */
#include "plotter/UsbLineGate.h"

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/JUSBChannel.h"
#include "plotter/MachineState.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbLink.h"
#include "plotter/XModemTransfer.h"

namespace rv::plotter {

namespace {

// The controller acts on these bytes at once, even in the middle of a job.
bool isRealTimeCommand(QByteArray line)
{
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n'))
        line.chop(1);
    if (line.size() != 1)
        return false;
    const char c = line.at(0);
    return c == '?' || c == '!' || c == '~' || c == 0x18;
}

const QString kUsbTransport = QStringLiteral("usb");

}  // namespace

UsbLineGate::UsbLineGate(const ConnectionState &connection, const ReceivePath &receive, const UsbLink &usb,
    JUSBChannel &channel, const XModemTransfer &transfer, UploadStatus &uploadStatus, UploadSessions &sessions,
    ConnectionErrorReport &errors, const QString &uploadFile, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_receive(receive)
    , m_usb(usb)
    , m_channel(channel)
    , m_transfer(transfer)
    , m_uploadStatus(uploadStatus)
    , m_sessions(sessions)
    , m_errors(errors)
    , m_uploadFile(uploadFile)
{
}

UsbLineGate::~UsbLineGate() = default;

bool UsbLineGate::write(const QString &command, int commandType)
{
    // The byte count of this UTF-8 form is compared with the write result below; a character
    // outside ASCII counts for more than one.
    const QByteArray line = command.toUtf8();
    // Nothing may reach a controller that boots or is being identified.
    if (m_usb.isQueryHeld())
        return false;
    const MachineState state = m_receive.machineState();
    // Real-time characters pass this check only; a transfer or a closed port still stops them
    // further down.
    if (isMachineBusy(state) && !isRealTimeCommand(line)) {
        const QString stateText = machineStateDisplayText(state);
        Q_EMIT commandDropped(commandType, stateText);
        m_errors.report(int(ConnectionError::Code::UsbCommandDropped),
            QStringLiteral("commandType=%1 machineStat=%2").arg(commandType).arg(stateText), kUsbTransport);
        return false;
    }
    // Nothing may cut into an XModem transfer, nor into the controller's
    // closing of the received file just after it.
    if (m_connection.transferInProgress() || m_transfer.inQuiet())
        return false;
    if (!m_connection.serialOpen())
        return false;
    if (commandType == TransferStart) {
        // Stricter than the busy check above: a start needs exactly Idle.
        if (m_receive.machineState() != MachineState::Idle) {
            const QString reason = UploadStatus::blockedReason(m_receive.machineState());
            qCWarning(logNetworking).noquote()
                << "CRITICAL: XModem transfer blocked - machine not ready:" << reason;
            m_uploadStatus.fail(QStringLiteral("Cannot start transfer: ") + reason, true);
            return false;
        }
        qCInfo(logNetworking).noquote()
            << "XModem: initiating transfer file=" << m_uploadFile << "command=" << command.trimmed()
            << "machineStatus=" << machineStateDisplayText(m_receive.machineState())
            << "fileTransferInProgress=" << m_connection.transferInProgress();
        QString whyNot;
        // Taken last, so a start refused for the machine's state leaves the card gate untouched.
        if (!m_sessions.takeSdGate(&whyNot)) {
            m_uploadStatus.fail(whyNot, true);
            return false;
        }
        // True here means admitted, not written.
        Q_EMIT transferStartAdmitted(command);
        return true;
    }
    const int written = m_channel.write(command);
    m_channel.flush();
    // A partial count fails as well, although some bytes may already have gone out.
    if (written == line.size())
        return true;
    Q_EMIT writeFailed();
    m_errors.report(int(ConnectionError::Code::UsbSerialError),
        QStringLiteral("write returned %1, expected %2 bytes").arg(written).arg(line.size()), kUsbTransport);
    return false;
}

}  // namespace rv::plotter
