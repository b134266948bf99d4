/*
 * Translates between machine states, the words in status reports and the text shown to the user.
 * One table, keyed by the enum's numeric values, serves both directions, so a new state must be
 * added to the enum and the table together.
 */
#include "plotter/MachineState.h"

#include <QMap>

namespace rv::plotter {

namespace {

// The words the controller's status reports name the states with.
const QMap<int, QString> &machineStateNames()
{
    static const QMap<int, QString> names {{0, QStringLiteral("Unknown")}, {1, QStringLiteral("Idle")},
        {2, QStringLiteral("Home")}, {3, QStringLiteral("Alarm")}, {4, QStringLiteral("Run")},
        {5, QStringLiteral("Hold")}, {6, QStringLiteral("Jog")}, {7, QStringLiteral("Door")},
        {8, QStringLiteral("Reboot")}};
    return names;
}

}  // namespace

QString machineStateWord(MachineState state)
{
    // A value without a table entry gives "Unknown".
    return machineStateNames().value(int(state), QStringLiteral("Unknown"));
}

QString machineStateDisplayText(MachineState state)
{
    switch (state) {
    case MachineState::Home:
        return QStringLiteral("Homing");
    case MachineState::Run:
        return QStringLiteral("Plotting");
    case MachineState::Hold:
        return QStringLiteral("Paused");
    case MachineState::Jog:
        return QStringLiteral("Jogging");
    // The remaining states are shown by their report word, for example "Idle".
    default:
        return machineStateWord(state);
    }
}

MachineState parseMachineState(const QString &text)
{
    const QMap<int, QString> &names = machineStateNames();
    // Cuts off a substate: "Hold:0" becomes "Hold", which matches entry 5. The comparison is
    // case-sensitive.
    const QString word = text.section(QLatin1Char(':'), 0, 0);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == word)
            return MachineState(it.key());
    }
    return MachineState::Unknown;
}

}  // namespace rv::plotter
