/*
 * Checks how the link manager handles connection errors: which one stays current, which ones
 * toast, what the diagnostics text holds and when an anomaly file is written. Codes are injected
 * through LinkProbe, and each report can reach the current code and detail, a signal, the recent
 * lines and a file under the support root. The tests move the fixture's clockMs by hand, so the
 * 30-second limits are crossed without waiting. Reports depend on the ones before them, so the
 * order of calls within a test is part of what it checks.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "LinkProbe.h"
#include "LinkManagerFixture.h"
#include "plotter/ReceivePath.h"

using rv::plotter::JNetworkManager;

namespace {

// In signals, diagnostics lines and file names these numbers appear with a prefix, so 303 reads
// RV-303.
constexpr int kUnplugged = 302;
constexpr int kSerialError = 303;
constexpr int kNonPlotter = 202;
constexpr int kQuarantined = 203;
constexpr int kReconnectExhausted = 503;

// Gives an empty list when the folder does not exist, so it can be called before a report has been
// written.
QStringList anomalyFiles(const QString &root)
{
    return QDir(root).entryList({QStringLiteral("anomaly-*.txt")}, QDir::Files, QDir::Name);
}

}  // namespace

using JNetworkManagerErrors = LinkManagerFixture;

TEST_F(JNetworkManagerErrors, NothingHappensWhileControlIsHidden)
{
    // With control hidden the report is dropped whole: no current code, no signal, no diagnostics
    // line and no file, although 202 does write a file in the tests below.
    settings.setShowControl(false);
    QSignalSpy changed(&manager, &JNetworkManager::connectionErrorChanged);
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    LinkProbe::reportConnectionError(manager, 
        kNonPlotter, QStringLiteral("/dev/ttyX: not a plotter"), QStringLiteral("usb"));
    EXPECT_EQ(manager.lastConnectionErrorCode(), 0);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(occurred.isEmpty());
    EXPECT_TRUE(manager.connectionDiagnosticsText().isEmpty());
    EXPECT_TRUE(anomalyFiles(diagnostics.supportRoot()).isEmpty());
}

// An attention error takes over from an ordinary one, here 203 from 303, but not the other way
// round. The ordinary error that loses is still signalled and still gets its diagnostics line.
TEST_F(JNetworkManagerErrors, AttentionErrorsAreNeverReplacedByOrdinaryOnes)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    LinkProbe::reportConnectionError(manager, 
        kSerialError, QStringLiteral("write returned 2, expected 4 bytes"), QStringLiteral("usb"));
    LinkProbe::reportConnectionError(manager, kQuarantined, QStringLiteral("quarantined"), QStringLiteral("usb"));
    EXPECT_EQ(manager.lastConnectionErrorCode(), kQuarantined);
    EXPECT_TRUE(manager.connectionErrorNeedsAttention());

    LinkProbe::reportConnectionError(manager, kSerialError, QStringLiteral("again"), QStringLiteral("usb"));
    EXPECT_EQ(manager.lastConnectionErrorCode(), kQuarantined);
    EXPECT_EQ(manager.lastConnectionErrorDetail(), "quarantined");
    ASSERT_EQ(occurred.size(), 3);
    // In this signal argument 0 is the code as a number, 1 the code as text, 3 the detail and 5
    // whether to toast.
    EXPECT_EQ(occurred.at(2).at(1).toString(), "RV-303");
    // Another code came between the two 303s, so the second still toasts.
    EXPECT_TRUE(occurred.at(2).at(5).toBool());

    const QStringList lines = manager.connectionDiagnosticsText().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The expected form is a timestamp with milliseconds and an optional zone, the code, some
    // text, the link in brackets and the detail last.
    const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\S* RV-303 .+ \[usb\] again$)"));
    EXPECT_TRUE(form.match(lines.at(2)).hasMatch()) << lines.at(2).toStdString();
}

TEST_F(JNetworkManagerErrors, SameCodeToastsOncePerRepeatWindow)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    // The steps are offsets from this one moment, not from each other.
    const qint64 start = clockMs;
    // The window runs from the last toast, not from the last report: 29'999 is silent, and 30'000
    // toasts although a report came 1 ms earlier. At 30'002 code 302 toasts again after just 2 ms,
    // because 303 came in between.
    struct Step
    {
        qint64 at;
        int code;
        bool toast;
    } steps[] = {
        {0, kUnplugged, true},
        {29'999, kUnplugged, false},
        {30'000, kUnplugged, true},
        {30'001, kSerialError, true},
        {30'002, kUnplugged, true},
    };
    for (const Step &step : steps) {
        clockMs = start + step.at;
        LinkProbe::reportConnectionError(manager, step.code, QStringLiteral("ttyACM0"), QStringLiteral("usb"));
        EXPECT_EQ(occurred.last().at(5).toBool(), step.toast) << step.at;
    }
}

TEST_F(JNetworkManagerErrors, AnomalyReportsAreLimitedPerCodeAndPerProcess)
{
    const QString root = diagnostics.supportRoot();
    LinkProbe::reportConnectionError(manager, 
        kReconnectExhausted, QStringLiteral("5 reconnect attempts failed"), QStringLiteral("wifi"));
    // One millisecond short of the 30 seconds after which the same code may write again, so the
    // second report leaves no file.
    clockMs += 29'999;
    LinkProbe::reportConnectionError(manager, 
        kReconnectExhausted, QStringLiteral("5 reconnect attempts failed"), QStringLiteral("wifi"));
    EXPECT_EQ(anomalyFiles(root).size(), 1);

    // The per-process budget: one report is written, the rest are not, however
    // far apart. File names carry the second, so each report gets its own code.
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // The report above has already used one of the two, so 202 takes the last place and 203 gets
    // no file.
    tuning.maxAnomalyReports = 2;
    LinkProbe::setTuning(manager, tuning);
    clockMs += 30'000;
    LinkProbe::reportConnectionError(manager, kNonPlotter, QStringLiteral("a"), QStringLiteral("usb"));
    clockMs += 30'000;
    LinkProbe::reportConnectionError(manager, kQuarantined, QStringLiteral("b"), QStringLiteral("usb"));
    const QStringList files = anomalyFiles(root);
    ASSERT_EQ(files.size(), 2);
    // Asking for value(0) of the filtered list gives an empty string if 202 has no file, so the
    // match fails instead of reading past the end.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^anomaly-\d{8}-\d{6}-RV-202\.txt$)"))
                    .match(files.filter(QStringLiteral("RV-202")).value(0))
                    .hasMatch())
        << files.join(' ').toStdString();
}

TEST_F(JNetworkManagerErrors, AnomalyReportDescribesTheLink)
{
    LinkProbe::reportConnectionError(manager, 
        kNonPlotter, QStringLiteral("/dev/ttyUSB0: text only"), QStringLiteral("usb"));
    const QStringList files = anomalyFiles(diagnostics.supportRoot());
    ASSERT_EQ(files.size(), 1);
    QFile file(diagnostics.supportRoot() + QLatin1Char('/') + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("RV-202  "))) << text.toStdString();
    // The block is compared as one piece, so the order of its fields and the blank line before the
    // trace are part of the check.
    EXPECT_TRUE(
        text.contains(QStringLiteral("\ntransport: usb\ndetail: /dev/ttyUSB0: text only\n"
                                     "machineStat: Unknown\nserialUSB_open: true\nwsConnected: false\n\n"
                                     "--- recent trace ---\n")))
        << text.toStdString();
}

TEST_F(JNetworkManagerErrors, PasswordsInDetailsNeverLeaveUnredacted)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    // The password sits in the middle of a command URL, after V= and before more text, so
    // redaction has to find it inside a longer detail. The checks below cover the getter, the
    // signal and the diagnostics text.
    const QString detail = QStringLiteral(
        "http://192.168.4.1/command?commandText=[ESP401]P=STA/Password T=S V=hunter22 — Connection refused");
    LinkProbe::reportConnectionError(manager, 604, detail, QStringLiteral("wifi"));
    EXPECT_FALSE(manager.lastConnectionErrorDetail().contains(QStringLiteral("hunter22")))
        << manager.lastConnectionErrorDetail().toStdString();
    EXPECT_FALSE(occurred.last().at(3).toString().contains(QStringLiteral("hunter22")));
    EXPECT_FALSE(manager.connectionDiagnosticsText().contains(QStringLiteral("hunter22")));
}

TEST_F(JNetworkManagerErrors, FramesClearOnlyAnErrorOfTheirOwnLink)
{
    LinkProbe::reportConnectionError(manager, 
        kReconnectExhausted, QStringLiteral("5 reconnect attempts failed"), QStringLiteral("wifi"));
    sim.send("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n");
    QSignalSpy fresh(&manager, &JNetworkManager::freshStatusReportReceived);
    // Waiting for the signal proves that the USB report was handled; without it, an unchanged
    // error code would show nothing.
    ASSERT_TRUE(fresh.wait(2000));
    EXPECT_EQ(manager.lastConnectionErrorCode(), kReconnectExhausted);

    // The same report, now fed in as Wi-Fi, the link the error came from. It is taken within the
    // call, so no wait is needed.
    LinkProbe::receivePath(manager).take("<Idle|MPos:0.000,0.000,0.000|FS:0,0>", rv::plotter::Wifi);
    EXPECT_EQ(manager.lastConnectionErrorCode(), 0);
    EXPECT_FALSE(manager.connectionErrorNeedsAttention());
}

TEST_F(JNetworkManagerErrors, RecentLinesKeepTheLastTwoHundred)
{
    // The 201 reports, numbered 0 to 200, go one over the limit, so number 0 drops out and 1
    // becomes the first line. Repeats of one code are all recorded, even where they would not
    // toast.
    for (int i = 0; i < 201; ++i)
        LinkProbe::reportConnectionError(manager, kSerialError, QString::number(i), QStringLiteral("usb"));
    const QStringList lines = manager.connectionDiagnosticsText().split('\n');
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[usb] 1")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[usb] 200")));
}
