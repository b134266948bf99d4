#pragma once

#include "plotter/ProbeDurations.h"

namespace rv::plotter {

// Times and limits the link manager and its parts wait for; tests shorten them.
struct LinkTuning
{
    int progressHoldMs = 6000;
    int progressRefreshMs = 1000;
    int idleCardCheckMs = 4000;
    int errorRepeatWindowMs = 30000;  // toasts and anomaly reports per code
    int maxAnomalyReports = 20;
    int maxUsbLineBytes = 8192;
    int recentErrorLines = 200;
    // Identification of a newly opened port.
    int listenWindowMs = 2000;
    int minListenWindowMs = 250;
    int reprobeDelayMs = 1000;
    int bootHoldMs = 2500;
    int resetPulseMs = 1000;
    int bootQuietCapMs = 10000;
    ProbeDurations probe;
    // After wiring an accepted port: ask for the build information and a status.
    int firmwareQueryDelayMs = 500;
    int statusQueryDelayMs = 1000;
    // The silent-link watchdog.
    int livenessIntervalMs = 5000;
    int livenessThreshold = 3;
    int expectedRebootPollMs = 15000;
    // No automatic connection this long after the user disconnected.
    int autoConnectSuppressMs = 3000;
    // Set-aside ports and the questions about them.
    int quarantineBaseMs = 30000;
    int quarantineMaxMs = 120000;
    int quarantineRetryLimit = 3;
    int recoveryConsentMs = 300000;
    int usbSetupSettleMs = 8000;
    int linkStatusPollMs = 15000;
    int wifiProbeTimeoutMs = 1500;
    int usbStatusPollMs = 2000;
    // Handed to the XModem sender when it is built.
    int xmodemStartTimeoutMs = 30000;
    int xmodemReplyTimeoutMs = 3000;
    // The card listing.
    int sdListBackstopMs = 45000;
    int sdMenuConfirmDelayMs = 3000;
    int usbListTimeoutMs = 10000;
    int httpListTimeoutMs = 6000;
    int autoListMinGapMs = 500;
    // Uploads.
    int usbConnectTimeoutMs = 10000;
    int postTransferQuietMs = 3000;
    // A transfer start waits this long at most for a held USB line, asking every retry.
    int transferStartWaitMs = 15000;
    int transferStartRetryMs = 250;
    int deferredVerifyMs = 3500;
    int postTransferPollMs = 3500;
    int cleanDisconnectDelayMs = 100;
    int retriggerDelayMs = 100;
    int autoPlotSettleMs = 15000;
    int sizeQueryTimeoutMs = 5000;
    int checksumQueryTimeoutMs = 45000;
    int resetRetryReopenMs = 2000;
    // Plot starts.
    int plotStartWindowMs = 8000;
    int plotStartHomingWindowMs = 120000;
    int plotStartAlarmCodeWaitMs = 1000;
    int runAcceptedListingHoldMs = 2000;
    int autoPlotKickMs = 100;
    int runReplyTimeoutMs = 3000;
    // Confirmation of machine control commands: window, then one poll.
    int pauseResumeWatchMs = 1500;
    int cancelUsbWatchMs = 15000;
    int cancelWifiWatchMs = 1500;
    int homeWatchMs = 35000;
    int watchPollMs = 500;
    // An "error:120" this soon after a home command refuses that home.
    int homeRefusalWindowMs = 2000;
    int checkHomedTimeoutMs = 3000;
    int sdDeleteTimeoutMs = 5000;
    // The Wi-Fi status channel: its port, the silence that counts as a
    // loss, and the back-off step of re-opens (1, 2, … 6 steps).
    int webSocketPort = 81;
    int webSocketKeepAliveMs = 25000;
    int reconnectStepMs = 5000;
    // Firmware identification over HTTP.
    int firmwareReaskMs = 500;
    int machineStatusOnceMs = 5000;
    // Wi-Fi uploads: no byte moving this long is a stall.
    int wifiUploadStallMs = 30000;
    int firmwareUploadTimeoutMs = 120000;
    int configUploadTimeoutMs = 30000;
    // Wi-Fi provisioning: how long an apply run waits for its four acknowledgements.
    int wifiCredentialsAckTimeoutMs = 15000;
};

}  // namespace rv::plotter
