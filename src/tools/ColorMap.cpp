/*
 * Gives colours readable names, from a built-in table, from names the user adds and, for other
 * colours, from the nearest entry in Lab space. Both name sources are loaded first and then merged
 * into one Lab table for the nearest search. A lookup normalizes the colour, finds a base name and
 * makes it unique, so two colours don't share a name; both results are cached. User names are
 * written to disk as they are added.
 */
#include "tools/ColorMap.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cmath>
#include <limits>

#include "base/FileReplacing.h"
#include "base/Lab.h"

namespace rv::tools {

namespace {

const QString kDataSetPath = QStringLiteral(":/datasets/colordata.csv");

}  // namespace

ColorMap::ColorMap(QObject *parent)
    : QObject(parent)
    , customColorsFileName(QStringLiteral("customColors.dat"))
{
    loadColorData();
    loadCustomColors();
    // Last, because it reads both maps the two loads fill.
    rebuildLabTable();
    qDebug() << "Colors read into ColorMap";
}

// Built-in names only; the user's own names are not included.
QVariantMap ColorMap::hexMap() const
{
    QVariantMap map;
    for (auto it = m_hexMap.cbegin(); it != m_hexMap.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Reduces a colour text to the six-character upper-case key used for lookups, or an empty string.
// "#ff8040" gives "FF8040", and "#80ff8040" gives the same because the leading alpha pair is
// dropped. Only the length is checked: letters beyond F pass here and are caught in hexToLab.
QString ColorMap::normalizeHex(const QString &text)
{
    QString kept;
    for (const QChar ch : text) {
        if (ch.isLetterOrNumber())
            kept.append(ch);
    }
    kept = kept.toUpper();
    if (kept.size() == 8)
        kept.remove(0, 2);
    return kept.size() == 6 ? kept : QString();
}

ColorMap::LabEntry ColorMap::hexToLab(const QString &key)
{
    if (key.size() != 6)
        return {};
    bool okR = false, okG = false, okB = false;
    const QStringView digits(key);
    const int red = digits.mid(0, 2).toInt(&okR, 16);
    const int green = digits.mid(2, 2).toInt(&okG, 16);
    const int blue = digits.mid(4, 2).toInt(&okB, 16);
    // One unreadable pair discards the whole colour, leaving a default entry.
    if (!okR || !okG || !okB)
        return {};
    const rv::base::Lab<float> lab = rv::base::srgbToLab<float>(red, green, blue);
    LabEntry entry;
    entry.L = lab.L;
    entry.a = lab.a;
    entry.b = lab.b;
    return entry;
}

void ColorMap::loadColorData()
{
    QFile file(kDataSetPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file for reading qrc:" << kDataSetPath;
        return;
    }
    QTextStream in(&file);
    in.readLine();  // header
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Quotes are not interpreted: names hold no commas.
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 2) {
            qDebug() << "Invalid line in CSV:" << line;
            continue;
        }
        // Cuts the enclosing quotes, then a qualifier in brackets: "Red (web)" becomes "Red".
        // Several colours may end up with one name this way; uniqueName tells them apart later.
        QString name = fields[0].mid(1, fields[0].size() - 2);
        const qsizetype qualifier = name.indexOf(QLatin1Char('('));
        if (qualifier >= 0)
            name = name.left(qualifier).trimmed();
        // Drops the opening quote, the "#" and the closing quote, so the quoted field "#FF8040" of
        // nine characters leaves the six of FF8040.
        m_hexMap.insert(fields[1].mid(2, fields[1].size() - 3), name);
    }
    file.close();
    emit hexMapChanged();
}

QString ColorMap::customColorsPath() const
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(customColorsFileName);
}

bool ColorMap::loadCustomColors()
{
    const QString path = customColorsPath();
    QFile file(path);
    if (!file.exists()) {
        qDebug() << "Custom colors file does not exist:" << path;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open custom colors file for reading:" << path;
        return false;
    }
    customNames.clear();
    QDataStream in(&file);
    // Must match the version set in saveCustomColors, or the stream may be read differently from
    // how it was written.
    in.setVersion(QDataStream::Qt_6_0);
    in >> customNames;
    if (in.status() != QDataStream::Ok) {
        // A failed read may have filled part of the map, which is not kept.
        customNames.clear();
        qDebug() << "Error reading custom color data from file:" << path;
        return false;
    }
    file.close();
    qDebug() << "Successfully loaded custom color data from:" << path;
    emit hexMapChanged();
    return true;
}

// The error string must not be null: a folder that can't be created is reported through it.
bool ColorMap::saveCustomColors(QString *errorString) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(folder)) {
        *errorString = tr("Couldn't create the folder \"%1\".").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QString path = customColorsPath();
    const bool saved = rv::base::writeFileReplacing(
        path,
        [this] {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << customNames;
            return bytes;
        },
        errorString);
    if (saved)
        qInfo() << "Successfully saved custom color data to:" << path;
    return saved;
}

// User names go in after the built-in ones, so they replace them where the key is the same.
void ColorMap::rebuildLabTable()
{
    labTable.clear();
    for (auto it = m_hexMap.cbegin(); it != m_hexMap.cend(); ++it)
        addLabEntry(it.key(), it.value());
    for (auto it = customNames.cbegin(); it != customNames.cend(); ++it)
        addLabEntry(it.key(), it.value());
}

void ColorMap::addLabEntry(const QString &color, const QString &name)
{
    const QString key = normalizeHex(color);
    if (key.isEmpty())
        return;
    LabEntry entry = hexToLab(key);
    entry.name = name;
    labTable.insert(key, entry);
}

// An exact name wins over the search. The result is empty for an unusable colour or an empty
// table.
QString ColorMap::getClosestColor(const QString &color) const
{
    const QString key = normalizeHex(color);
    if (key.isEmpty())
        return {};
    if (const auto known = knownName(key))
        return *known;

    const LabEntry target = hexToLab(key);
    float best = std::numeric_limits<float>::max();
    const LabEntry *bestEntry = nullptr;
    for (const LabEntry &entry : labTable) {
        const float dL = target.L - entry.L;
        const float da = target.a - entry.a;
        const float db = target.b - entry.b;
        // The squared distance orders entries just as the root would: differences of 3, 4 and 0
        // give 25. On a tie the entry met first stays.
        const float distance = dL * dL + da * da + db * db;
        if (distance < best) {
            best = distance;
            bestEntry = &entry;
        }
    }
    return bestEntry ? bestEntry->name : QString();
}

QString ColorMap::getColorName(const QString &key)
{
    const QString normalized = normalizeHex(key);
    if (normalized.isEmpty())
        return {};
    if (const auto it = nameCache.constFind(normalized); it != nameCache.cend())
        return it.value();

    // The name before it is made unique, kept apart so that the table search need not be repeated
    // when only the final name was dropped.
    auto base = baseNameCache.constFind(normalized);
    if (base == baseNameCache.cend())
        base = baseNameCache.insert(normalized, getClosestColor(normalized));
    const QString name = uniqueName(base.value(), normalized);
    nameCache.insert(normalized, name);
    return name;
}

std::optional<QString> ColorMap::knownName(const QString &key) const
{
    if (const auto it = customNames.constFind(key); it != customNames.cend())
        return it.value();
    // Asked before the built-in table so that a key given a numbered name keeps it once the caches
    // are cleared. The plain name would belong to another key, and its own "Red2" would count as
    // taken, making it "Red3".
    if (const auto it = uniqueNameByKey.constFind(key); it != uniqueNameByKey.cend())
        return it.value();
    if (const auto it = m_hexMap.constFind(key); it != m_hexMap.cend())
        return it.value();
    return std::nullopt;
}

// The first key to ask for a name holds it; later keys get the next free variant. With "Red" and
// "Red2" held by others, a third key gets "Red3".
QString ColorMap::uniqueName(const QString &name, const QString &key)
{
    const auto holder = keyByName.constFind(name);
    if (holder == keyByName.cend()) {
        keyByName.insert(name, key);
        return name;
    }
    if (holder.value() == key)
        return name;
    QString candidate = nextNameVariant(name);
    while (keyByName.contains(candidate))
        candidate = nextNameVariant(candidate);
    uniqueNameByKey.insert(key, candidate);
    keyByName.insert(candidate, key);
    return candidate;
}

// Counts up the digits at the end of a name, or appends "2" if there are none or they exceed an
// int.
QString ColorMap::nextNameVariant(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("2");
    qsizetype runStart = name.size();
    while (runStart > 0 && name.at(runStart - 1).isDigit())
        --runStart;
    const QStringView run = QStringView(name).mid(runStart);
    bool ok = false;
    const qint64 number = run.isEmpty() ? 0 : run.toInt(&ok, 10);
    if (!ok)
        return name + QLatin1Char('2');
    // The old digit count is the minimum width, so leading zeros survive: "Blue007" gives
    // "Blue008", while "Red9" grows to "Red10". The 64-bit number leaves room for adding one to
    // the largest int.
    return name.left(runStart) + QStringLiteral("%1").arg(number + 1, int(run.size()), 10, QLatin1Char('0'));
}

// False for an unusable key or a failed save; after a failed save the name still applies in
// memory.
bool ColorMap::addCustomName(const QString &key, const QString &value)
{
    const QString normalized = normalizeHex(key);
    if (normalized.isEmpty())
        return false;
    qDebug().noquote() << QStringLiteral("Inserting new custom color name: %1 : %2").arg(normalized, value);
    customNames.insert(normalized, value);
    addLabEntry(normalized, value);
    // The new entry may be the nearest one for other colours, so all base names go. Final names go
    // only for this key; other colours keep theirs until clearNameCaches.
    baseNameCache.clear();
    nameCache.remove(normalized);
    emit hexMapChanged();
    QString error;
    if (saveCustomColors(&error))
        return true;
    qWarning().noquote() << error;
    emit operationFailed(tr("Save Colour Name"), error);
    return false;
}

// Names already claimed stay with their keys, since keyByName and uniqueNameByKey are left alone.
void ColorMap::clearNameCaches()
{
    baseNameCache.clear();
    nameCache.clear();
}

}  // namespace rv::tools
