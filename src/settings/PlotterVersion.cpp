#include "settings/PlotterVersion.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"

namespace rv::settings {

namespace {

const QString kPlotterVersionKey = QStringLiteral("plotterVersion");
const QString kToolheadKey = QStringLiteral("toolhead");

struct ToolheadRow
{
    const char *storedValue;  // null: an empty value
    const char *displayName;
};

// Indexed by ToolheadID.
constexpr std::array<ToolheadRow, 3> kToolheads {{
    {nullptr, ""},
    {"BeltDriveMulti", "Belt-Driven Multi-Tool"},
    {"CamHead", "Cam-Driven Pen Holder"},
}};

bool inTable(int id, std::size_t size)
{
    return id >= 0 && static_cast<std::size_t>(id) < size;
}

// Id 0 and the catalogue's models.
bool isStorableVersion(int id)
{
    return id == Machine::NoMachine || validPlotterVersion(id) != Machine::NoMachine;
}

QString storedPlotterVersionText(int id)
{
    return QStringLiteral("machine_%1").arg(machineFacts(id).storedVersionNumber);
}

// The id in firstId..lastId whose stored value equals the one under key; 1 (the
// default of both keys) when the key is absent or matches none.
template <typename StoredValueOf>
int readStoredId(const QString &key, int firstId, int lastId, StoredValueOf storedValueOf)
{
    constexpr int kDefaultId = 1;
    const JSettings settings;
    if (!settings.contains(key))
        return kDefaultId;
    const QVariant stored = settings.value(key);
    for (int id = firstId; id <= lastId; ++id) {
        if (stored == QVariant(storedValueOf(id)))
            return id;
    }
    return kDefaultId;
}

}  // namespace

int savedPlotterVersion()
{
    // The text of id 0 is left out of the search: it reads as the default too.
    return readStoredId(
        kPlotterVersionKey, Machine::kFirstMachineId, Machine::kLastMachineId, storedPlotterVersionText);
}

void savePlotterVersion(int id)
{
    if (!isStorableVersion(id))
        return;
    JSettings().setValue(kPlotterVersionKey, storedPlotterVersionText(id));
}

int validPlotterVersion(int id)
{
    return id >= Machine::kFirstMachineId && id <= Machine::kLastMachineId ? id : Machine::NoMachine;
}

QString plotterVersionDisplayName(int id)
{
    if (id == Machine::NoMachine)
        return QStringLiteral("Unknown Display Name");
    if (validPlotterVersion(id) == Machine::NoMachine)
        return {};
    return QString::fromStdString(machineFacts(id).machineName);
}

bool isSupportedPlotterVersion(int id)
{
    return validPlotterVersion(id) != Machine::NoMachine && machineFacts(id).firmwareSupported;
}

int plotterVersionOfHostname(const QString &hostname)
{
    const auto named = [&hostname](const PlotterConfig &model) {
        return std::all_of(
            model.hostnameWords.begin(), model.hostnameWords.end(), [&](const std::string &word) {
                return hostname.contains(QString::fromStdString(word), Qt::CaseInsensitive);
            });
    };
    const PlotterConfig *found = nullptr;
    for (const auto &model : machineCatalogue()) {
        if (model->hostnameWords.empty() || !named(*model))
            continue;
        if (!found || model->hostnamePrecedence < found->hostnamePrecedence)
            found = model.get();
    }
    return found ? found->machineType : Machine::NoMachine;
}

int savedToolhead()
{
    return readStoredId(kToolheadKey, Toolhead::BeltDriveMulti, Toolhead::CamHead,
        [](int id) { return QString::fromLatin1(kToolheads[id].storedValue); });
}

void saveToolhead(int id)
{
    if (!inTable(id, kToolheads.size()))
        return;
    const char *value = kToolheads[id].storedValue;
    JSettings().setValue(kToolheadKey, value ? QVariant(QString::fromLatin1(value)) : QVariant());
}

QString toolheadDisplayName(int id)
{
    if (!inTable(id, kToolheads.size()))
        return {};
    return QString::fromUtf8(kToolheads[id].displayName);
}

const QString &minimumProvisioningFirmwareVersion()
{
    static const QString version = QStringLiteral("v2.11.5");
    return version;
}

const QString &prereleaseChannelName()
{
    static const QString channel = QStringLiteral("prerelease");
    return channel;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The leading "1.22.333" run of a version text; whatever follows is ignored.
// A text that does not start with a digit is the empty version.
std::vector<quint64> versionSegments(QStringView text)
{
    if (text.startsWith(QLatin1Char('v')))
        text = text.mid(1);
    std::vector<quint64> segments;
    qsizetype pos = 0;
    while (pos < text.size() && isAsciiDigit(text[pos])) {
        constexpr quint64 kMax = std::numeric_limits<quint64>::max();
        quint64 value = 0;
        for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos) {
            const quint64 digit = text[pos].unicode() - '0';
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        }
        segments.push_back(value);
        const bool dotThenDigit
            = pos + 1 < text.size() && text[pos] == QLatin1Char('.') && isAsciiDigit(text[pos + 1]);
        if (!dotThenDigit)
            break;
        ++pos;
    }
    return segments;
}

}  // namespace

bool isFirmwareVersionOlder(const QString &detected, const QString &required)
{
    // Lexicographic order makes a shorter version with equal common segments
    // lower: "2.11" is below "2.11.0", and the empty version below every other.
    const std::vector<quint64> a = versionSegments(detected);
    const std::vector<quint64> b = versionSegments(required);
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace rv::settings
