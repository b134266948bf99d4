#pragma once

#include <QObject>

namespace rv::settings {

// The machine models of the catalogue. A namespace with its own meta-object so
// the enumeration can be a property type and be registered for QML.
namespace Machine {
Q_NAMESPACE

enum MachineID : int {
    NoMachine = 0,
    Canvero1824 = 1,
    Canvero2436 = 2,
    Canvero2472 = 3,
    Ovoline = 4,
    Flaskette = 5,
    Generic = 6,
    Kestra12 = 7,
    Scriveno85 = 8,
    Sextine = 9,
    Torvin = 10,
    Aquellon = 11,
    Umbrine = 12,
};
Q_ENUM_NS(MachineID)

inline constexpr int kFirstMachineId = Canvero1824;
inline constexpr int kLastMachineId = Umbrine;

}  // namespace Machine

using MachineID = Machine::MachineID;

// The toolheads a Canvero can carry; firmware configurations name them too.
namespace Toolhead {

enum ToolheadID : int {
    Any = 0,
    BeltDriveMulti = 1,
    CamHead = 2,
};

}  // namespace Toolhead

using ToolheadID = Toolhead::ToolheadID;

}  // namespace rv::settings
