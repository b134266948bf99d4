#pragma once

#include <functional>
#include <memory>

#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkStatusPoll.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStarter.h"
#include "plotter/PlotterHttpAdmission.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ProbeFsm.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/UsbLineGate.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiProvisioning.h"
#include "plotter/WifiUpload.h"
#include "plotter/XModemTransfer.h"

// The link's concern classes as the link built and wired them, for tests
// that drive one of them inside the whole link against the simulated
// controller: what they check is how the concerns work together, which a
// concern built alone would not show. The link itself offers them to no one.
struct LinkProbe
{
    using Link = rv::plotter::JNetworkManager;

    static rv::plotter::ConnectionState &connectionState(Link &link) { return *link.d->connection; }
    static rv::plotter::UploadStatus &uploadStatus(Link &link) { return link.d->uploadStatus; }
    static rv::plotter::UsbLink &usbLink(Link &link) { return *link.d->usb; }
    static rv::plotter::UsbLineGate &lineGate(Link &link) { return *link.d->lineGate; }
    static rv::plotter::UsbCommandQueue *usbQueue(Link &link) { return link.d->usbQueue; }
    static rv::plotter::ProbeFsm *probe(Link &link) { return link.d->probe; }
    static rv::plotter::PortQuarantine &portQuarantine(Link &link) { return *link.d->quarantine; }
    static rv::plotter::XModemTransfer &xmodemTransfer(Link &link) { return *link.d->transfer; }
    static rv::plotter::MachineControl &machineControl(Link &link) { return *link.d->machineControl; }
    static rv::plotter::PlotStarter &plotStarter(Link &link) { return *link.d->plotStarter; }
    static rv::plotter::SdCardFiles &sdCardFiles(Link &link) { return *link.d->cardFiles; }
    static rv::plotter::IWebSocketChannel *webSocket(Link &link) { return link.d->webSocket; }
    static rv::plotter::HttpCommandQueue *httpQueue(Link &link) { return link.d->httpQueue; }
    static std::shared_ptr<rv::plotter::PlotterHttpAdmission> httpAdmission(Link &link)
    {
        return link.d->httpAdmission;
    }
    static rv::plotter::WifiChannel &wifiChannel(Link &link) { return *link.d->wifiChannel; }
    static rv::plotter::WifiUpload &wifiUpload(Link &link) { return *link.d->wifiUpload; }
    static rv::plotter::LinkStatusPoll &linkStatusPoll(Link &link) { return *link.d->linkStatusPoll; }
    static rv::plotter::ControllerFileUpload &controllerFileUpload(Link &link)
    {
        return *link.d->controllerFiles;
    }
    // The controller's firmware version and the link it was read over; its
    // change also announces uploadVerifySkippedForSizeChanged.
    static rv::plotter::DetectedFirmware &detectedFirmware(Link &link) { return *link.d->firmware; }
    // What comes in, and the machine state it reads.
    static rv::plotter::ReceivePath &receivePath(Link &link) { return *link.d->receive; }
    static rv::plotter::JUSBChannel &usbChannel(Link &link) { return link.d->usbChannel; }
    static QString tempWifiSetupPath(Link &link) { return link.d->provisioning->tempSetupPath(); }
    static int detectedPlotterVersion(Link &link) { return link.d->detectedPlotterVersion; }

    // The times the link waits for, shortened by tests, and the clock of plot
    // times and of the error repeat windows.
    static const rv::plotter::LinkTuning &tuning(Link &link) { return link.d->tuning; }
    static void setTuning(Link &link, const rv::plotter::LinkTuning &tuning) { link.d->applyTuning(tuning); }
    static void setClock(Link &link, std::function<qint64()> nowMs) { link.d->setClock(std::move(nowMs)); }

    // Attaches a simulated plotter on a pty: the channel opened on it is taken
    // into use as the link without identifying the device, as a connect on
    // request trusts a listed port. False when the port does not open.
    static bool attachUsb(Link &link, const QString &serialId, const QString &port)
    {
        if (!link.d->usbChannel.open(serialId, port))
            return false;
        link.usbChannelOpened();
        return true;
    }

    // What the link does on the port watcher's news and its own errors.
    static void onUsbPortDiscovered(Link &link, const QString &port, rv::plotter::JPlotterType type)
    {
        link.onUsbPortDiscovered(port, rv::plotter::machineIdForPortKind(type));
    }
    static void onUsbPortRemoved(Link &link, const QString &port) { link.onUsbPortRemoved(port); }
    static void cleanUsbDisconnect(Link &link) { link.cleanUsbDisconnect(); }
    static void detectHardwareFromHostname(Link &link, const QByteArray &reply)
    {
        link.detectHardwareFromHostname(reply);
    }
    static void reportConnectionError(Link &link, int code, const QString &detail, const QString &transport)
    {
        link.reportConnectionError(code, detail, transport);
    }
};
