#pragma once

#include <QString>

namespace rv::plotter {

// The plotter's state as its last status report gave it.
enum class MachineState : int {
    Unknown = 0,
    Idle = 1,
    Home = 2,
    Alarm = 3,
    Run = 4,
    Hold = 5,
    Jog = 6,
    Door = 7,
    Reboot = 8,
};

// The states in which the plotter is moving or otherwise occupied.
constexpr bool isMachineBusy(MachineState state)
{
    return state == MachineState::Home || state == MachineState::Run || state == MachineState::Hold
        || state == MachineState::Jog || state == MachineState::Door;
}

// The state's word in status reports ("Idle", "Run", ...), and the text the
// plotter card shows for it ("Plotting" for "Run", ...).
QString machineStateWord(MachineState state);
QString machineStateDisplayText(MachineState state);
// The state a status report's first field names; Unknown for any other word.
MachineState parseMachineState(const QString &text);

}  // namespace rv::plotter
