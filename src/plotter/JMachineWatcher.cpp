/*
 * Keeps a list model of the serial ports whose USB ids belong to a plotter. A port source reports
 * arrivals and removals; each port is classified by usbPortKindFor, added to or taken from
 * m_ports, and announced by signals. setUpNotifications creates the source, and the same handler
 * takes in both the ports it already lists and those that arrive later.
 */
#include "plotter/JMachineWatcher.h"

#include "plotter/NetworkingLog.h"
#include "settings/PlotterConfig.h"

namespace rv::plotter {

namespace {
// Types without a line of their own give null, which the caller must check before logging.
const char *detectionLine(JPlotterType type)
{
    switch (type) {
    case Canvero1824:
        return "Detected Canvero 1824 PID";
    case Canvero2436:
        return "Detected Canvero 2436 PID";
    case CanveroXXL:
        return "Detected Canvero XXL PID";
    case ScrivenoPlotter:
        return "Detected Scriveno PID";
    case GenericTovera:
        return "Detected generic Tovera PID";
    default:
        return nullptr;
    }
}
}  // namespace

// The settings catalogue is asked first, and a machine it knows but machinePortKinds doesn't
// becomes CatalogueMachine. Ids outside the catalogue fall back to otherUsbPlotterIds and carry
// machine id 0.
UsbPortKind usbPortKindFor(quint16 vendor, quint16 product)
{
    if (const int machineId = rv::settings::machineIdForUsb(vendor, product)) {
        for (const MachinePortKind &kind : machinePortKinds) {
            if (kind.machineId == machineId)
                return {kind.type, machineId};
        }
        return {CatalogueMachine, machineId};
    }
    for (const UsbPlotterId &id : otherUsbPlotterIds) {
        // An all-zero row ends the table. Without this break it would match a port whose vendor id
        // is 0, because product 0 in a row stands for any product.
        if (id.vendor == 0 && id.product == 0)
            break;
        if (id.vendor == vendor && (id.product == 0 || id.product == product))
            return {JPlotterType(id.type), 0};
    }
    return {};
}

JPlotterType plotterTypeFor(quint16 vendor, quint16 product)
{
    return usbPortKindFor(vendor, product).type;
}

int machineIdForPortKind(JPlotterType type)
{
    for (const MachinePortKind &kind : machinePortKinds) {
        if (kind.type == type)
            return kind.machineId;
    }
    return 0;
}

JMachineWatcher::JMachineWatcher(QObject *parent, SourceFactory sourceFactory)
    : QAbstractListModel(parent)
    , m_sourceFactory(std::move(sourceFactory))
{
    if (!m_sourceFactory)
        m_sourceFactory = [] { return std::make_unique<PolledSerialPortSource>(); };
}

JMachineWatcher::~JMachineWatcher() = default;

void JMachineWatcher::setUpNotifications()
{
    if (m_source)
        return;
    m_source = m_sourceFactory();
    connect(m_source.get(), &ISerialPortSource::portArrived, this, &JMachineWatcher::onDeviceDiscovered);
    connect(m_source.get(), &ISerialPortSource::portRemoved, this, &JMachineWatcher::onDeviceRemoved);
    // Covers start() and the listing below, so ports that were already there get no arrival time.
    // A port that is both signalled and listed is added once, as onDeviceDiscovered skips known
    // names.
    m_initialListing = true;
    m_source->start();
    for (const SerialPortRecord &port : m_source->ports())
        onDeviceDiscovered(port);
    m_initialListing = false;
}

// Listeners get a model reset and a count of 0, but no machineRemoved for the dropped ports.
void JMachineWatcher::stopNotifications()
{
    beginResetModel();
    m_ports.clear();
    m_portAddedAt.clear();
    endResetModel();
    m_source.reset();
    Q_EMIT countChanged(0);
}

void JMachineWatcher::onWakeFromSleep()
{
    beginResetModel();
    m_ports.clear();
    endResetModel();
    // The old source must go first, because setUpNotifications returns at once while one exists.
    // Arrival times in m_portAddedAt are kept here, and ports still present are announced again.
    m_source.reset();
    setUpNotifications();
}

// Gives -1 for a port with no recorded arrival, such as one found by the initial listing.
qint64 JMachineWatcher::msSincePortAdded(const QString &port) const
{
    const auto it = m_portAddedAt.constFind(port);
    return it == m_portAddedAt.constEnd() ? -1 : it->elapsed();
}

void JMachineWatcher::onDeviceDiscovered(const SerialPortRecord &port)
{
    if (m_ports.contains(port.portName))
        return;
    const UsbPortKind kind = usbPortKindFor(port.vendorId, port.productId);
    if (const char *line = detectionLine(kind.type))
        qCInfo(logNetworking) << line;
    if (kind.type == NotAPlotter)
        return;
    // New ports go to row 0, so the latest arrival comes first; the announced row has to match the
    // prepend.
    beginInsertRows(QModelIndex(), 0, 0);
    m_ports.prepend(port.portName);
    endInsertRows();
    if (!m_initialListing)
        m_portAddedAt[port.portName].start();
    Q_EMIT countChanged(count());
    Q_EMIT machineDiscovered(port.portName, kind.type, kind.machineId);
}

void JMachineWatcher::onDeviceRemoved(const SerialPortRecord &port)
{
    const qsizetype row = m_ports.indexOf(port.portName);
    // Ports that were never listed, such as those that aren't plotters, end here without a signal.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_ports.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged(count());
    m_portAddedAt.remove(port.portName);
    Q_EMIT machineRemoved(port.portName);
}

QVariant JMachineWatcher::get(int index) const
{
    if (index < 0 || index >= m_ports.size())
        return {};
    return m_ports.at(index);
}

int JMachineWatcher::rowCount(const QModelIndex &) const
{
    return count();
}

QVariant JMachineWatcher::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // An invalid index has row -1, which get answers with an empty QVariant.
    return get(index.row());
}

QHash<int, QByteArray> JMachineWatcher::roleNames() const
{
    return {{Qt::DisplayRole, "machine"}};
}

}  // namespace rv::plotter
