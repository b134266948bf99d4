/*
 * Writes the controller's Wi-Fi settings over USB or HTTP, or packs them into a text file that
 * goes to the card as an upload. The setters and applyCredentials meet in writeSetting, which
 * checks the value, picks the link and queues one command; applyCredentials adds a callback per
 * setting and waits for all acknowledgements under one deadline. On the file route, buildSetupFile
 * makes the text, uploadSetupFile stores it in a temporary file and emits the request, and
 * removeTempSetupFile must follow once that upload ends. Transport errors and file paths pass
 * through redact before they are emitted or logged.
 */
#include "plotter/WifiProvisioning.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <memory>

#include "base/FileReplacing.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/ILinkDiagnostics.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotterHostname.h"
#include "plotter/ReplyValidators.h"
#include "plotter/UploadRequest.h"
#include "plotter/UsbCommandQueue.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

namespace {

// The controller's Wi-Fi settings: the key (also the command's label), the
// USB line before the value and the HTTP command text before the value. The
// HTTP texts spell the group "Sta" and the host name's form is "[ESP112]"
// followed directly by the value: that is what the controller takes.
struct EspSettingRow
{
    const char *key;
    const char *usbPrefix;
    const char *httpPrefix;
};

// The value follows the prefix directly: the network name "Lab" becomes the line "$STA/SSID=Lab"
// over USB and "[ESP401]P=Sta/SSID T=S V=Lab" over HTTP.
constexpr std::array<EspSettingRow, 4> kEspSettings {{
    {"WiFi/Mode", "$WiFi/Mode=", "[ESP401]P=WiFi/Mode T=S V="},
    {"Hostname", "$Hostname=", "[ESP112]"},
    {"STA/SSID", "$STA/SSID=", "[ESP401]P=Sta/SSID T=S V="},
    {"STA/Password", "$STA/Password=", "[ESP401]P=Sta/Password T=S V="},
}};
// Positions in kEspSettings; the two must be reordered together, or a value is written under
// another setting's command.
enum EspSettingIndex { kWifiMode = 0, kHostname = 1, kStaSsid = 2, kStaPassword = 3 };

constexpr int kUsbSettingTimeoutMs = 5000;
constexpr int kHttpSettingTimeoutMs = 10000;
// With the delay below, removal is retried over about half a second (10 x 50 ms).
constexpr int kTempRemoveRetries = 10;
constexpr int kTempRemoveDelayMs = 50;
const QString kSetupFileName = QStringLiteral("wifi_setup.txt");

// A value reaches the controller inside one USB line or one line of the
// setup file: a line break or another control character in it would start
// another command or another setting.
bool hasControlCharacter(const QString &text)
{
    // The category covers line feed, carriage return, tab and NUL, while an ordinary space passes.
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString controlCharacterText()
{
    return WifiProvisioning::tr("WiFi settings can't contain line breaks or control characters.");
}

// The longest network name Wi-Fi carries, in bytes.
constexpr int kMaxSsidBytes = 32;
// The longest host name this application gives a plotter.
constexpr int kMaxHostnameLength = 32;

// What the controller can't take for one setting, beyond control characters.
QString lengthProblem(int row, const QString &value)
{
    // Measured in UTF-8 bytes, not characters: 17 times "ü" is 34 bytes and is refused, though it
    // is only 17 characters long.
    if (row == kStaSsid && value.toUtf8().size() > kMaxSsidBytes)
        return WifiProvisioning::tr("The WiFi network name can be at most %1 bytes long.").arg(kMaxSsidBytes);
    if (row == kHostname && value.size() > kMaxHostnameLength)
        return WifiProvisioning::tr("The plotter's host name can be at most %1 characters long.")
            .arg(kMaxHostnameLength);
    // The mode and the password have no length limit here.
    return {};
}

// One apply run: its own four commands and a deadline. Finished once, by
// the first failure, the last acknowledgement or the deadline.
struct WifiApplyRun
{
    QSet<QString> expected;
    // A set, so a key counts once however often it is acknowledged.
    QSet<QString> acknowledged;
    // Callbacks can still arrive after the run has ended; they test this flag and do nothing.
    bool finished = false;
    QTimer *timer = nullptr;

    void finish()
    {
        // The timer is deleted later, not at once, because finish() also runs inside the timer's
        // own timeout handler. Deleting it also drops the handler's shared reference to the run.
        finished = true;
        if (timer) {
            timer->stop();
            timer->deleteLater();
            timer = nullptr;
        }
    }
};

}  // namespace

WifiProvisioning::WifiProvisioning(const LinkSettings &settings, const LinkTrace &diagnostics,
    const DetectedFirmware &firmware, const ConnectionState &connection, UsbCommandQueue *usbQueue,
    HttpCommandQueue *httpQueue, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_diagnostics(diagnostics)
    , m_firmware(firmware)
    , m_connection(connection)
    , m_usbQueue(usbQueue)
    , m_httpQueue(httpQueue)
{ }

WifiProvisioning::~WifiProvisioning()
{
    removeTempSetupFile();
}

QString WifiProvisioning::redact(const QString &text) const
{
    return m_diagnostics.redact(text);
}

QString WifiProvisioning::refusalText() const
{
    return tr("Plotter firmware is too old for provisioning. Update to %1 or newer.")
        .arg(rv::settings::minimumProvisioningFirmwareVersion());
}

// The single setters pass no callback, so their outcome is known only through the signals.
void WifiProvisioning::setSsid(const QString &ssid)
{
    writeSetting(kStaSsid, ssid);
}

void WifiProvisioning::setPassword(const QString &password)
{
    writeSetting(kStaPassword, password);
}

void WifiProvisioning::setHostname(const QString &hostname)
{
    writeSetting(kHostname, hostname);
}

void WifiProvisioning::setWifiMode(const QString &mode)
{
    writeSetting(kWifiMode, mode);
}

// Refusals are reported before this returns; the outcome of a queued command comes through its
// callbacks. Either way, settingResult is emitted before done is called.
void WifiProvisioning::writeSetting(int row, const QString &value, SettingDone done)
{
    const EspSettingRow &setting = kEspSettings[size_t(row)];
    const QString key = QString::fromLatin1(setting.key);
    // A refusal emits settingResult but not settingError, and leaves the wizard's session keys as
    // they were. Capturing done by reference works because refuse is called only within this call.
    const auto refuse = [this, key, &done](const QString &reason) {
        Q_EMIT settingResult(key, false, reason);
        if (done)
            done(false, reason);
    };
    if (m_firmware.tooOldForProvisioning()) {
        refuse(refusalText());
        return;
    }
    if (hasControlCharacter(value)) {
        refuse(controlCharacterText());
        return;
    }
    if (const QString problem = lengthProblem(row, value); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    // Recorded before sending: a write that fails later still changed the wizard's session.
    m_wizardSessionKeys.insert(key);

    // Read once, so that the command built below and the queue it goes to belong to the same link
    // even if the serial port changes state. An open serial port takes precedence over HTTP.
    const bool overUsb = m_connection.serialOpen();
    QueuedCommand command;
    if (overUsb) {
        // The line feed ends the command on the USB line, which is why a value must not contain
        // one.
        command
            = usbLineCommand((QString::fromLatin1(setting.usbPrefix) + value + QLatin1Char('\n')).toUtf8(),
                key, kUsbSettingTimeoutMs);
    } else {
        const QString address = m_settings.plotterAddress();
        command.payload
            = HttpGetPayload {controllerCommandUrl(address, QString::fromLatin1(setting.httpPrefix) + value)};
        command.timeoutMs = kHttpSettingTimeoutMs;
        // A repeat assigns the same value again, so a lost reply can be answered by sending the
        // command once more.
        command.retryEnabled = true;
        command.maxRetries = 2;
        command.retryOnBusy = true;
        command.validator = espOkValidator();
        command.label = key;
    }
    // The key and done are captured by value, since the callbacks run after this call's locals are
    // gone.
    command.onSuccess = [this, key, done](const QByteArray &) {
        Q_EMIT settingUpdated();
        Q_EMIT settingResult(key, true, QString());
        if (done)
            done(true, QString());
    };
    // Transport errors can carry the URL, and with it the value.
    command.onError = [this, key, done](const QString &error) {
        const QString text = redact(error);
        Q_EMIT settingError();
        Q_EMIT settingResult(key, false, text);
        if (done)
            done(false, text);
    };
    if (overUsb)
        m_usbQueue->enqueue(std::move(command));
    else
        m_httpQueue->enqueue(std::move(command));
}

QString WifiProvisioning::inputProblem(const QString &ssid, const QString &hostname) const
{
    // Trimming serves the test only: a name of blanks is refused, but " Lab" is accepted and keeps
    // its space.
    if (ssid.trimmed().isEmpty())
        return tr("SSID must not be empty");
    // The derived name is tested, because a non-empty input may still leave nothing usable as a
    // host name.
    if (deriveHostname(hostname).isEmpty())
        return tr("Hostname must not be empty");
    if (const QString problem = lengthProblem(kStaSsid, ssid); !problem.isEmpty())
        return problem;
    return lengthProblem(kHostname, hostname);
}

// Ends in one credentialsApplied signal, whether the input is refused, a write fails, the deadline
// passes or all settings are acknowledged.
void WifiProvisioning::applyCredentials(
    const QString &ssid, const QString &password, const QString &hostname, const QString &wifiMode)
{
    if (m_firmware.tooOldForProvisioning()) {
        Q_EMIT credentialsApplied(false, refusalText());
        return;
    }
    // All values are checked before the host name is stored or a command is queued, so one bad
    // value doesn't leave the other settings written.
    QString problem = inputProblem(ssid, hostname);
    if (problem.isEmpty()) {
        for (const QString &value : {ssid, password, hostname, wifiMode}) {
            if (hasControlCharacter(value))
                problem = controlCharacterText();
        }
    }
    if (!problem.isEmpty()) {
        Q_EMIT credentialsApplied(false, problem);
        return;
    }
    if (m_settings.given())
        m_settings.get()->setPlotterHostname(deriveHostname(hostname));

    const int total = int(kEspSettings.size());
    Q_EMIT credentialsProgress(0, total);
    // Shared by the timer and the four callbacks, so a late result still finds a valid run to
    // check.
    auto run = std::make_shared<WifiApplyRun>();
    for (const EspSettingRow &row : kEspSettings)
        run->expected.insert(QString::fromLatin1(row.key));
    run->timer = new QTimer(this);
    run->timer->setSingleShot(true);
    connect(run->timer, &QTimer::timeout, this, [this, run] {
        if (run->finished)
            return;
        run->finish();
        Q_EMIT credentialsApplied(false, tr("Timed out waiting for plotter to acknowledge settings"));
    });
    // One deadline for the whole run, started before the commands are queued; acknowledgements
    // don't extend it.
    run->timer->start(m_tuning.wifiCredentialsAckTimeoutMs);

    // Only this run's own commands count: another run's or a single write's
    // late result for the same key must not complete it.
    const auto resultOf = [this, run, total](int row) {
        const QString key = QString::fromLatin1(kEspSettings[size_t(row)].key);
        return [this, run, total, key](bool success, const QString &error) {
            if (run->finished)
                return;
            // The first failure decides the run. Commands already queued are not withdrawn; their
            // results stop at the finished check above.
            if (!success) {
                run->finish();
                Q_EMIT credentialsApplied(false, error);
                return;
            }
            // Progress counts distinct keys, so it goes from 0 of 4 up to 4 of 4, and the last
            // step is announced just before success.
            run->acknowledged.insert(key);
            Q_EMIT credentialsProgress(int(run->acknowledged.size()), total);
            if (run->acknowledged == run->expected) {
                run->finish();
                Q_EMIT credentialsApplied(true, QString());
            }
        };
    };
    writeSetting(kWifiMode, wifiMode, resultOf(kWifiMode));
    writeSetting(kHostname, hostname, resultOf(kHostname));
    writeSetting(kStaSsid, ssid, resultOf(kStaSsid));
    writeSetting(kStaPassword, password, resultOf(kStaPassword));
}

QString WifiProvisioning::plotterNameProblem(const QString &name)
{
    // The optional group lets a single character such as "A" pass. "Plotter 2" matches too, while
    // "Plotter-" doesn't, as a hyphen may only stand between other characters.
    static const QRegularExpression acceptable(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9 -]*[A-Za-z0-9])?$"));
    if (name.isEmpty())
        return tr("Enter a name for your plotter.");
    // The pattern sets no length limit, so the size is tested separately: 33 letters match it but
    // are refused.
    if (name.size() <= 32 && acceptable.match(name).hasMatch())
        return {};
    return tr("Plotter names can use letters, numbers, spaces, and hyphens (up to 32), and can't start or "
              "end with a space or hyphen.");
}

// On refused input it emits credentialsApplied with the reason and returns an empty text, which
// the caller must not save or upload.
QString WifiProvisioning::buildSetupFile(
    const QString &ssid, const QString &password, const QString &hostname)
{
    QString problem = inputProblem(ssid, hostname);
    if (problem.isEmpty() && (hasControlCharacter(ssid) || hasControlCharacter(password)))
        problem = controlCharacterText();
    if (!problem.isEmpty()) {
        Q_EMIT credentialsApplied(false, problem);
        return {};
    }
    const QString host = deriveHostname(hostname);
    if (m_settings.given())
        m_settings.get()->setPlotterHostname(host);
    // The three values are filled in by one arg() call: a password such as "a%3b" stays as it is,
    // whereas chained calls would replace its "%3" with the host name.
    return QStringLiteral("mode: join\nssid: %1\npassword: %2\nhostname: %3\n").arg(ssid, password, host);
}

bool WifiProvisioning::saveTextFile(const QUrl &fileUrl, const QString &content)
{
    // A URL that isn't a local file gives an empty path and is treated as a failed save.
    const QString path = fileUrl.toLocalFile();
    // The project's replacing write: it notices a full disk that a save
    // file's commit can let pass.
    if (path.isEmpty() || !rv::base::writeFileReplacing(path, [&content] { return content.toUtf8(); })) {
        qCWarning(logNetworking).noquote() << "Failed to save file:" << redact(path);
        return false;
    }
    qCInfo(logNetworking).noquote() << "Saved WiFi setup file to:" << redact(path);
    return true;
}

void WifiProvisioning::uploadSetupFile(const QString &content)
{
    // Marked before the file exists, as writeSetting does before sending; from here on the wizard
    // reports uncommitted changes.
    m_wizardSessionKeys.insert(QString::fromLatin1(kEspSettings[kStaSsid].key));
    removeTempSetupFile();
    // The file holds the password: a private file under an unpredictable
    // name, never a fixed name in the shared temporary folder.
    ILinkDiagnostics *diagnostics = m_diagnostics.diagnostics();
    const QString path = diagnostics ? diagnostics->writePrivateTempFile(
                             QStringLiteral("wifi_setup-"), QStringLiteral("txt"), content.toUtf8())
                                     : QString();
    // A missing diagnostics object and a failed write both arrive here as an empty path.
    if (path.isEmpty()) {
        qCWarning(logNetworking) << "Failed to create temp wifi_setup.txt";
        Q_EMIT settingError();
        return;
    }
    qCInfo(logNetworking).noquote() << "Created temp WiFi setup file at:" << redact(path);
    // Kept so that removeTempSetupFile can find the file after the upload.
    m_tempSetupPath = path;

    UploadRequest request;
    // The source has the unpredictable temporary name, while the card receives the fixed one.
    request.sourcePath = path;
    request.destBasename = kSetupFileName;
    request.kind = UploadKind::WifiSetupText;
    request.origin = UploadOrigin::Automation;
    request.overwrite = overwritePolicyForOrigin(request.origin);
    Q_EMIT setupFileReady(request);
}

void WifiProvisioning::removeTempSetupFile()
{
    if (m_tempSetupPath.isEmpty())
        return;
    // A file that is already gone counts as removed, so calling this again does no harm.
    if (!QFile::exists(m_tempSetupPath) || QFile::remove(m_tempSetupPath)) {
        m_tempSetupPath.clear();
        m_tempSetupRemoveAttempts = 0;
        return;
    }
    // The first failed call and ten timed retries make eleven tries. The timer is bound to this
    // object and doesn't fire after its destruction.
    if (m_tempSetupRemoveAttempts < kTempRemoveRetries) {
        ++m_tempSetupRemoveAttempts;
        QTimer::singleShot(kTempRemoveDelayMs, this, [this] { removeTempSetupFile(); });
        return;
    }
    qCWarning(logNetworking).noquote() << "Failed to remove temp WiFi setup file after" << kTempRemoveRetries
                                       << "attempts:" << redact(m_tempSetupPath);
    // Giving up clears the path as well: an empty tempSetupPath() means that no removal is
    // pending, not that the file is gone.
    m_tempSetupPath.clear();
    m_tempSetupRemoveAttempts = 0;
}

}  // namespace rv::plotter
