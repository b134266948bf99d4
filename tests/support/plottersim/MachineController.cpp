/*
 * Simulates the machine side of the controller: it takes serial command lines, keeps the job and
 * homing state, and sends the matching messages and status frames. Commands come in through
 * handle(); two timers then carry jobs and homings forward without further input. The path of the
 * running job decides whether a status names a card file, so it is set or cleared before the state
 * changes. Finished and deleted files are changed on the shared card, whose replies are then
 * rebuilt.
 */
#include "plottersim/MachineController.h"

#include "plottersim/BootOutput.h"

namespace rv::plottersim {

namespace {

// A job of 600 ms ticks every 150 ms and reports 25, 50 and 75 percent before it finishes.
constexpr int kJobSteps = 4;
constexpr int kFileNotFound = 65;
const QString kCompletionMark = QString(QChar(0x2713));

// "/sd/a.gcode", "/a.gcode" and "a.gcode" all become "a.gcode", the form the card uses. The longer
// prefix is tested first because it starts with a slash too.
QString cardPath(QString path)
{
    if (path.startsWith(QLatin1String("/sd/")))
        path.remove(0, 4);
    else if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

}  // namespace

MachineController::MachineController(SerialSim &sim, CardController &card, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
    , m_card(card)
{
    m_homingTimer.setSingleShot(true);
    connect(&m_jobTimer, &QTimer::timeout, this, &MachineController::onJobTick);
    connect(&m_homingTimer, &QTimer::timeout, this, [this] {
        // The callback is taken out before it runs, so one that starts another homing doesn't have
        // its new callback wiped.
        if (m_afterHoming)
            std::exchange(m_afterHoming, {})();
    });
    m_sim.setCommandHandler([this](const QByteArray &line) { return handle(line); });
}

void MachineController::answer(const QList<QByteArray> &output)
{
    QByteArray bytes;
    for (const QByteArray &line : output)
        bytes += line + m_sim.lineEnding();
    m_sim.send(bytes);
}

void MachineController::setState(const QByteArray &state, bool sendFrame)
{
    SimStatus status = m_sim.status();
    status.state = state;
    // Without a job the percentage and file are cleared, or the last job would still show in an
    // Idle frame.
    if (m_jobPath.isEmpty()) {
        status.sdPercent.reset();
        status.sdFile.clear();
    } else {
        status.sdPercent = QByteArray::number(double(m_jobPercent), 'f', 1);
        status.sdFile = "/sd/" + m_jobPath.toUtf8();
    }
    m_sim.setStatus(status);
    if (sendFrame)
        m_sim.send(status.frame() + m_sim.lineEnding());
}

// Returns true for a line dealt with here, even if nothing is sent back, as for "!" and "~".
bool MachineController::handle(const QByteArray &line)
{
    if (line.startsWith("$SD/Run=")) {
        run(QString::fromUtf8(line.mid(8)));
        return true;
    }
    if (line == "!") {
        if (m_sim.status().state == "Run" && !m_feedHoldIgnored) {
            // The percentage is kept, so "~" goes on from there, with a full step before the next
            // tick.
            m_jobTimer.stop();
            setState("Hold:0", false);
        }
        return true;
    }
    if (line == "~") {
        if (m_sim.status().state.startsWith("Hold")) {
            setState("Run", false);
            m_jobTimer.start(std::max(1, m_runMs / kJobSteps));
        }
        return true;
    }
    if (line == QByteArray(1, 0x18)) {
        // Must come before the state change, which would otherwise still name the job's file.
        stopJob();
        setState("Idle", false);
        QTimer::singleShot(50, this, [this] { m_sim.send(boot::bannerLine()); });
        return true;
    }
    if (line == "$h" || line == "$H") {
        if (m_homeRefused) {
            answer({"error:120"});
            return true;
        }
        setState("Home", false);
        // The "ok" is held back until the homing ends, so the sender waits for the whole movement.
        homeThen([this] {
            setState("Idle", false);
            answer({"ok"});
        });
        return true;
    }
    if (line == "$X") {
        // In other states "$X" changes nothing and still gets its "ok".
        if (m_sim.status().state == "Alarm")
            setState("Idle", false);
        answer({"ok"});
        return true;
    }
    if (line == "$ESP903") {
        answer({!m_homedAnswer.isEmpty() ? m_homedAnswer : m_homed ? "1" : "0", "ok"});
        return true;
    }
    if (line == "$ESP444=Restart") {
        resetNow();
        return true;
    }
    if (line.startsWith("$SD/Delete=/")) {
        // The 12 characters skipped include the slash, so "$SD/Delete=/a.gcode" looks for
        // "a.gcode".
        const QString path = QString::fromUtf8(line.mid(12));
        // A set error leaves the file on the card.
        if (m_deleteError != 0) {
            answer({"error:" + QByteArray::number(m_deleteError)});
        } else if (m_card.card().remove(path)) {
            // The listing, size and checksum replies are prepared in advance and would go on
            // offering the deleted file.
            m_card.cardChanged();
            answer({"ok"});
        } else {
            answer({"error:" + QByteArray::number(kFileNotFound)});
        }
        return true;
    }
    return false;
}

void MachineController::resetNow()
{
    stopJob();
    setState("Idle", false);
    m_sim.stopReports();
    // All the timers start now, so each delay counts from the reset and not from the piece before.
    for (const SerialStep &step : boot::reboot())
        QTimer::singleShot(step.delayMs, this, [this, bytes = step.bytes] { m_sim.send(bytes); });
}

// Just one callback is kept: a homing started during another replaces it and restarts the wait.
void MachineController::homeThen(std::function<void()> after)
{
    m_afterHoming = [this, after = std::move(after)] {
        m_homed = true;
        answer({"[MSG:INFO: Homing done]"});
        after();
    };
    m_homingTimer.start(m_homingMs);
}

void MachineController::run(const QString &requested)
{
    const QString path = cardPath(requested);
    // A set refusal comes before the card lookup, so it also answers for files that don't exist.
    if (m_runRefusal != 0) {
        answer({"error:" + QByteArray::number(m_runRefusal)});
        return;
    }
    if (!m_card.card().contains(path)) {
        answer({"error:" + QByteArray::number(kFileNotFound)});
        return;
    }
    // Sent before any homing, so "ok" means the command was taken, not that the job has started.
    answer({"ok"});
    const QByteArray sdPath = "/sd/" + path.toUtf8();
    if (m_homingBeforeRun == HomingBeforeRun::Off || m_homed) {
        m_jobPath = path;
        startJob();
        return;
    }
    answer({"[MSG:INFO: Unhomed - homing before file run: " + sdPath + "]"});
    setState("Home", true);
    if (m_homingBeforeRun == HomingBeforeRun::Alarm9) {
        QTimer::singleShot(m_homingMs, this, [this] {
            answer({"ALARM:9"});
            setState("Alarm", true);
        });
        return;
    }
    // The path becomes the running job only after homing, so the Home frames name no file. The
    // lambda runs after this method has returned and therefore holds copies.
    homeThen([this, path, sdPath] {
        // The machine counts as homed by now, so the next run starts without homing.
        if (m_homingBeforeRun == HomingBeforeRun::CannotOpen) {
            answer({"[MSG:ERR: Cannot open SD file after homing: " + sdPath + "]"});
            setState("Idle", true);
            return;
        }
        answer({"[MSG:INFO: Running file after homing: " + sdPath + "]"});
        m_jobPath = path;
        startJob();
    });
}

void MachineController::startJob()
{
    m_jobPercent = 0;
    setState("Run", false);
    // A run time under 4 ms would divide to 0; the interval is kept at 1 ms or more.
    m_jobTimer.start(std::max(1, m_runMs / kJobSteps));
}

void MachineController::onJobTick()
{
    m_jobPercent += 100 / kJobSteps;
    // Reached at the second tick, 300 ms into a 600 ms job.
    if (m_alarmMidRun && m_jobPercent >= 50) {
        stopJob();
        answer({"ALARM:3"});
        setState("Alarm", true);
        return;
    }
    if (m_jobPercent < 100) {
        setState("Run", true);
        return;
    }
    // The name is still needed after the job path is cleared for the Idle state.
    const QString done = m_jobPath;
    m_jobTimer.stop();
    m_jobPath.clear();
    if (m_successLineSent)
        answer({"[MSG:INFO: /sd/" + done.toUtf8() + " file job succeeded]"});
    // The controller marks a file it ran to its end.
    const QByteArray data = m_card.card().fileData(done);
    // For "art/a.gcode" the mark goes after the slash: "art/✓a.gcode". Without a slash the index
    // is -1, so the folder part is empty and the mark comes first.
    const qsizetype slash = done.lastIndexOf(QLatin1Char('/'));
    m_card.card().remove(done);
    m_card.card().storeFile(done.left(slash + 1) + kCompletionMark + done.mid(slash + 1), data);
    m_card.cardChanged();
    ++m_jobsSucceeded;
    // Sent last, so whoever sees this Idle frame and lists the card finds the marked name.
    setState("Idle", true);
}

// Also drops a pending homing with its callback, so a reset can't be followed by a late "ok" or
// job start. The new state is left to the caller.
void MachineController::stopJob()
{
    m_jobTimer.stop();
    m_homingTimer.stop();
    m_afterHoming = {};
    m_jobPath.clear();
}

}  // namespace rv::plottersim
