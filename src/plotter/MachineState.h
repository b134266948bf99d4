#pragma once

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

}  // namespace rv::plotter
