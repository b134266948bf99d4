#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

#include "plotter/SerialPortSource.h"
#include "settings/MachineID.h"

namespace rv::plotter {

// The kind of plotter behind a USB serial port.
enum JPlotterType : qint32 {
    NotAPlotter = 0,
    Canvero1824 = 1,
    Canvero2436 = 2,
    CanveroXXL = 3,
    ScrivenoPlotter = 4,
    GenericTovera = 5,
    GenericEspUsb = 6,
    // A machine of the catalogue that has no kind of its own above.
    CatalogueMachine = 7,
};

// The kinds named after a machine of the catalogue, whose USB id the
// catalogue holds.
struct MachinePortKind
{
    int machineId;
    JPlotterType type;
};
inline constexpr MachinePortKind machinePortKinds[] = {
    {rv::settings::Machine::Canvero1824, Canvero1824},
    {rv::settings::Machine::Canvero2436, Canvero2436},
    {rv::settings::Machine::Scriveno85, ScrivenoPlotter},
};

// The USB ids of the kinds that are no machine of the catalogue.
struct UsbPlotterId
{
    quint16 vendor;
    quint16 product;  // 0: every product of the vendor
    qint32 type;
};
// Ends with an all-zero entry; the first match wins.
inline constexpr UsbPlotterId otherUsbPlotterIds[] = {
    {0x303A, 0x829E, CanveroXXL},
    {0x303A, 0x82A0, GenericTovera},
    {0x303A, 0x1001, GenericEspUsb},
    {0, 0, 0},
};

// What is behind a USB id: its kind, and the catalogue's machine (0 when
// none is).
struct UsbPortKind
{
    JPlotterType type = NotAPlotter;
    int machineId = 0;
};
UsbPortKind usbPortKindFor(quint16 vendor, quint16 product);
JPlotterType plotterTypeFor(quint16 vendor, quint16 product);
// The catalogue's machine a kind is named after; 0 for the other kinds.
int machineIdForPortKind(JPlotterType type);

// The serial ports behind which a plotter controller is attached over USB,
// newest first, with the time each one arrived. One role, "machine": the
// port name.
class JMachineWatcher : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using SourceFactory = std::function<std::unique_ptr<ISerialPortSource>()>;

    // Without a factory the watcher polls the system's ports.
    explicit JMachineWatcher(QObject *parent = nullptr, SourceFactory sourceFactory = {});
    ~JMachineWatcher() override;

    void setUpNotifications();
    void stopNotifications();
    // Milliseconds since the port arrived while watching; -1 when it was
    // there before, has gone or was never listed.
    qint64 msSincePortAdded(const QString &port) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

public Q_SLOTS:
    int count() const { return int(m_ports.size()); }
    QVariant get(int index) const;

Q_SIGNALS:
    void countChanged(int arg);
    void machineDiscovered(QString port, JPlotterType type, int machineId);
    void machineRemoved(QString port);

private Q_SLOTS:
    // Nothing on Linux delivers the wake from sleep yet; the slot lists the
    // ports afresh when something does.
    void onWakeFromSleep();

private:
    void onDeviceDiscovered(const SerialPortRecord &port);
    void onDeviceRemoved(const SerialPortRecord &port);

    SourceFactory m_sourceFactory;
    std::unique_ptr<ISerialPortSource> m_source;
    QStringList m_ports;
    QHash<QString, QElapsedTimer> m_portAddedAt;
    bool m_initialListing = false;
};

}  // namespace rv::plotter
