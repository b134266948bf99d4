/*
 * Keeps the application's settings in a QSettings store and signals changes to them. The table
 * RV_JSETTINGS_PROPERTIES is expanded several times to produce keys, defaults, ordinary readers
 * and setters and the reset, which keeps these in step, while settings with special rules have
 * handwritten members. Setters write through helpers that report whether the store changed, and
 * that answer decides whether a signal goes out. Readers fall back to the default for an absent
 * key, and a few also do so below a certain feature level. Toolset and palette choices live under
 * keys that end in the machine number, and the factory reset wipes the store and restarts the
 * process.
 */
#include "settings/JSettings.h"

#include "base/AbandonedLock.h"
#include "settings/InternalOnlySettings.h"
#include "settings/UiScaleStartup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace rv::settings {

namespace {

// Each table row expands to +1, so three rows would give 0 +1 +1 +1 = 3. The sum sizes the key
// array in settingKey.
constexpr std::size_t kSettingCount = 0
#define RV_JSETTINGS_COUNT(...) +1
    RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_COUNT)
#undef RV_JSETTINGS_COUNT
    ;

const QString &legacyPathReorderingKey()
{
    static const QString key = QStringLiteral("v0/pathReordering");
    return key;
}

// The machine number is the last part of the key, as in "v0/machines/lastToolset/7" for machine 7.
// The queries that collect all machines cut the key at exactly that point.
QString toolsetKey(int machineID)
{
    return QStringLiteral("v0/machines/lastToolset/") + QString::number(machineID);
}

QString paletteKey(int machineID)
{
    return QStringLiteral("v0/machines/lastPalette/") + QString::number(machineID);
}

QSettings::Format storeFormat()
{
    // Only the presence of the variable counts; its value is not looked at.
    if (qEnvironmentVariableIsSet("RV_SETTINGS_INIFORMAT"))
        return QSettings::IniFormat;
    // Installs on macOS 10.12 keep their settings in an INI file.
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::MacOS && os.majorVersion() == 10 && os.minorVersion() == 12)
        return QSettings::IniFormat;
    return QSettings::NativeFormat;
}

// On Linux both store formats are text: after a restart every stored value
// comes back as a string. QVariant equality does not compare it as the
// property's type ("457.2" against 457.2f compares as double and differs), so
// every run would rewrite and re-signal the paper size and margins. The stored
// value is converted to the new value's type first; one that does not
// convert never equals.
bool storedValueEquals(QVariant stored, const QVariant &newValue)
{
    // An absent key equals nothing, not even the default, so setting a value to its default for
    // the first time still writes the key and sends the signal.
    if (!stored.isValid())
        return false;
    // The conversion changes the parameter, which is a copy. A stored text "3" compared with the
    // int 3 becomes the int 3 and counts as equal, so nothing is written.
    if (stored.metaType() != newValue.metaType() && !stored.convert(newValue.metaType()))
        return false;
    return stored == newValue;
}

// The "id" or "name" member of a per-machine toolset entry. The entry is
// compact JSON; older stores hold the toolset name as a plain string, and a
// map with the same members is read as well.
QString toolsetMember(const QVariant &stored, const QString &member, bool plainStringIsName)
{
    if (!stored.isValid())
        return {};
    // A plain string carries a name and no id, so the flag lets the name query use it while the id
    // query gets an empty string.
    if (stored.typeId() == QMetaType::QString)
        return plainStringIsName ? stored.toString() : QString();
    if (stored.typeId() == QMetaType::QByteArray) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
        // Bytes that are not a JSON object do not return here but fall through to the map test and
        // the empty result.
        if (error.error == QJsonParseError::NoError && document.isObject())
            return document.object().value(member).toString();
    }
    if (stored.canConvert<QVariantMap>())
        return stored.toMap().value(member).toString();
    return {};
}

// The dialog folders are always stored as local-file URLs; a plain path
// handed over as a URL becomes one.
QUrl asLocalFileUrl(const QUrl &url)
{
    return url.isLocalFile() ? url : QUrl::fromLocalFile(url.toString());
}

// Compact JSON {"id": ..., "name": ...}, each member only when not empty.
QByteArray toolsetEntry(const QString &toolsetID, const QString &toolsetName)
{
    QJsonObject entry;
    if (!toolsetID.isEmpty())
        entry.insert(QStringLiteral("id"), toolsetID);
    if (!toolsetName.isEmpty())
        entry.insert(QStringLiteral("name"), toolsetName);
    // QJsonObject keeps its members sorted by key, so the same id and name give the same bytes.
    // storeIfChanged depends on that to recognise an unchanged entry.
    return QJsonDocument(entry).toJson(QJsonDocument::Compact);
}

void removeJsonFiles(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // The list holds bare names of files directly in the folder; subfolders are not entered. It is
    // complete before the first removal, so deleting does not disturb the walk.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Unsorted);
    for (const QString &file : files)
        dir.remove(file);  // a file that cannot go is left behind silently
}

// Entry n - 1 belongs to pen n, here and in the setter table below. Both tables must keep the same
// order and length, because isPenNumber checks the range against this one alone.
constexpr std::array<QString (JSettings::*)() const, 6> kPenColorReaders {&JSettings::pen1Color,
    &JSettings::pen2Color, &JSettings::pen3Color, &JSettings::pen4Color, &JSettings::pen5Color,
    &JSettings::pen6Color};
constexpr std::array<void (JSettings::*)(QString), 6> kPenColorSetters {&JSettings::setPen1Color,
    &JSettings::setPen2Color, &JSettings::setPen3Color, &JSettings::setPen4Color, &JSettings::setPen5Color,
    &JSettings::setPen6Color};

// Pens count from 1: with six readers, 1 to 6 pass while 0 and 7 fail. Callers must ask this
// before they index either table with pen - 1.
bool isPenNumber(int pen)
{
    return pen >= 1 && pen <= static_cast<int>(kPenColorReaders.size());
}

}  // namespace

// The value each setting reads while its key is absent.
namespace defaults {
// The default expression is evaluated on each call and not during static initialisation, so a row
// may use an expression that needs the application object to exist.
#define RV_JSETTINGS_DEFAULT(type, name, setter, key, def, ...)                                              \
    [[maybe_unused]] static type name()                                                                      \
    {                                                                                                        \
        return def;                                                                                          \
    }
RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_DEFAULT)
#undef RV_JSETTINGS_DEFAULT
}  // namespace defaults

JSettings::JSettings(QObject *parent, int featureLevel)
    : QSettings(storeFormat(), QSettings::UserScope, QCoreApplication::organizationName(),
        QCoreApplication::applicationName(), parent)
    , m_featureLevel(featureLevel)
{
    // A start after a kill mid-save would otherwise wait for the lock to age.
    rv::base::removeAbandonedLock(fileName() + QStringLiteral(".lock"));
    // This may write to the store, so it comes after the abandoned lock is out of the way.
    normalizeRowRange();
}

// Opens the store of the given organisation and application instead of the running one's. No
// parent is passed on, so the creator owns the object.
JSettings::JSettings(const QString &organization, const QString &application, int featureLevel)
    : QSettings(storeFormat(), QSettings::UserScope, organization, application)
    , m_featureLevel(featureLevel)
{
    // A start after a kill mid-save would otherwise wait for the lock to age.
    rv::base::removeAbandonedLock(fileName() + QStringLiteral(".lock"));
    normalizeRowRange();
}

// The id serves directly as the array index, so SettingId must list the settings in table order. A
// row with the key "app/x" is stored as "v0/app/x". The array is built on the first call and never
// changes, so callers may hold on to the returned reference.
const QString &JSettings::settingKey(SettingId id)
{
    static const std::array<QString, kSettingCount> keys {
#define RV_JSETTINGS_KEY(type, name, setter, key, ...) QStringLiteral("v0/" key),
        RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_KEY)
#undef RV_JSETTINGS_KEY
    };
    return keys[static_cast<std::size_t>(id)];
}

QUrl JSettings::documentsFolderUrl()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// Asking value() without a default gives an invalid variant for an absent key, which tells
// "absent" from a stored zero or empty string. The fallback covers absence only: a stored value
// that does not convert to T gives a default-constructed T.
template <typename T> T JSettings::read(SettingId id, const T &fallback) const
{
    const QVariant stored = value(settingKey(id));
    return stored.isValid() ? stored.value<T>() : fallback;
}

template <typename T> T JSettings::readGated(SettingId id, const T &fallback) const
{
    // The store is left as it is, so a value saved at a higher level reappears once the level
    // allows it, unless resetInternalOnlySettings has removed it. An id that is not in the
    // internal-only table needs just the public level.
    if (m_featureLevel < internalOnlyMinimumLevel(id))
        return fallback;
    return read(id, fallback);
}

// True means that a write took place. Setters signal only then, so a slot that answers a change by
// setting the same value again ends the exchange here.
bool JSettings::storeIfChanged(const QString &key, const QVariant &newValue)
{
    if (storedValueEquals(value(key), newValue))
        return false;
    setValue(key, newValue);
    return true;
}

// The result follows the same rule as storeIfChanged, which lets setters choose between removing
// and storing and treat both answers alike.
bool JSettings::removeIfPresent(const QString &key)
{
    if (!contains(key))
        return false;
    remove(key);
    return true;
}

// Works on a bare key and emits nothing, unlike the generated setters; a caller that has to
// announce the change must go by the result.
bool JSettings::setValueIfChanged(const QString &key, const QVariant &newValue)
{
    return storeIfChanged(key, newValue);
}

// ---------------------------------------------------------------------------
// Readers and setters generated from the table

#define RV_JSETTINGS_READER(type, name)                                                                      \
    type JSettings::name() const                                                                             \
    {                                                                                                        \
        return read<type>(SettingId::name, defaults::name());                                                \
    }
// The behaviour column of the table selects these macros by token pasting: Plain picks READ_Plain
// and WRITE_Plain. A new behaviour therefore needs a macro in both families, even if one of them
// is empty.
#define RV_JSETTINGS_READ_Plain RV_JSETTINGS_READER
#define RV_JSETTINGS_READ_Render RV_JSETTINGS_READER
#define RV_JSETTINGS_READ_NotSlot RV_JSETTINGS_READER
#define RV_JSETTINGS_READ_ArgT RV_JSETTINGS_READER
#define RV_JSETTINGS_READ_FileUrl RV_JSETTINGS_READER
#define RV_JSETTINGS_READ_OwnWrite RV_JSETTINGS_READER
// Empty for rows whose reader is handwritten further down; a generated one would define the member
// twice.
#define RV_JSETTINGS_READ_OwnRead(type, name)
#define RV_JSETTINGS_READ_Own(type, name)

// The signal follows the write, so a slot that reads the property back already gets the new value.
#define RV_JSETTINGS_WRITER(type, name, setter)                                                              \
    void JSettings::setter(type value)                                                                       \
    {                                                                                                        \
        if (storeIfChanged(settingKey(SettingId::name), QVariant::fromValue(value)))                         \
            Q_EMIT name##Changed(value);                                                                     \
    }
#define RV_JSETTINGS_WRITE_Plain RV_JSETTINGS_WRITER
#define RV_JSETTINGS_WRITE_NotSlot RV_JSETTINGS_WRITER
#define RV_JSETTINGS_WRITE_ArgT RV_JSETTINGS_WRITER
#define RV_JSETTINGS_WRITE_OwnRead RV_JSETTINGS_WRITER
// Sends the property's own signal first and then the shared render signal, so one connection is
// enough to follow every setting of this kind.
#define RV_JSETTINGS_WRITE_Render(type, name, setter)                                                        \
    void JSettings::setter(type value)                                                                       \
    {                                                                                                        \
        if (!storeIfChanged(settingKey(SettingId::name), QVariant::fromValue(value)))                        \
            return;                                                                                          \
        Q_EMIT name##Changed(value);                                                                         \
        Q_EMIT renderSettingChanged();                                                                       \
    }
// Comparison, store and signal all use the converted URL. Passing the plain path of the folder
// already stored thus changes nothing.
#define RV_JSETTINGS_WRITE_FileUrl(type, name, setter)                                                       \
    void JSettings::setter(type value)                                                                       \
    {                                                                                                        \
        const QUrl url = asLocalFileUrl(value);                                                              \
        if (storeIfChanged(settingKey(SettingId::name), url))                                                \
            Q_EMIT name##Changed(url);                                                                       \
    }
// Empty because these rows have a handwritten setter: OwnWrite still gets a generated reader, Own
// gets neither.
#define RV_JSETTINGS_WRITE_OwnWrite(type, name, setter)
#define RV_JSETTINGS_WRITE_Own(type, name, setter)

#define RV_JSETTINGS_DEFINE(type, name, setter, key, def, resetKind, resetValue, behaviour)                  \
    RV_JSETTINGS_READ_##behaviour(type, name) RV_JSETTINGS_WRITE_##behaviour(type, name, setter)
RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_DEFINE)
#undef RV_JSETTINGS_DEFINE

void JSettings::resetAll()
{
// The reset goes through the setters instead of removing keys, so their signals and rules apply.
// Rows are handled in table order, and a setter that looks at another setting sees it reset only
// if that row came earlier.
#define RV_JSETTINGS_RESET_Default(name, setter, resetValue) setter(defaults::name());
#define RV_JSETTINGS_RESET_Value(name, setter, resetValue) setter(resetValue);
#define RV_JSETTINGS_RESET_Removed(name, setter, resetValue) setter(kNoOverride);
// Expands to nothing, so a Kept setting retains its stored value through the reset.
#define RV_JSETTINGS_RESET_Kept(name, setter, resetValue)
#define RV_JSETTINGS_RESET(type, name, setter, key, def, resetKind, resetValue, behaviour)                   \
    RV_JSETTINGS_RESET_##resetKind(name, setter, resetValue)
    RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_RESET)
#undef RV_JSETTINGS_RESET
    qDebug() << "Reset all settings";
}

// ---------------------------------------------------------------------------
// Readers with rules of their own

int JSettings::uiScalePercent() const
{
    // Below the required level this gives the default whatever is stored. The setter has no such
    // gate and still stores and signals a value.
    return readGated(SettingId::uiScalePercent, defaults::uiScalePercent());
}

bool JSettings::showBuildFlavorIndicator() const
{
    return readGated(SettingId::showBuildFlavorIndicator, defaults::showBuildFlavorIndicator());
}

bool JSettings::showTooltips() const
{
    return readGated(SettingId::showTooltips, defaults::showTooltips());
}

bool JSettings::penDebounce() const
{
    // This one needs the Dev level, whereas the other three gated readers need Private.
    return readGated(SettingId::penDebounce, defaults::penDebounce());
}

QString JSettings::controlPanelCurrentTab() const
{
    // There is no "files" tab any more; a store that still names it opens the machine tab.
    const QString tab = read(SettingId::controlPanelCurrentTab, defaults::controlPanelCurrentTab());
    // Only the answer is replaced; the stored text stays until a tab is set again.
    return tab == QLatin1String("files") ? defaults::controlPanelCurrentTab() : tab;
}

int JSettings::pathReorderMode() const
{
    const QString &key = settingKey(SettingId::pathReorderMode);
    // The current key wins when both exist. Only without it does the old switch count, with on
    // read as mode 1 and off as mode 0.
    if (contains(key))
        return value(key, defaults::pathReorderMode()).toInt();
    // Older stores kept an on/off switch; it is read but never rewritten.
    if (contains(legacyPathReorderingKey()))
        return value(legacyPathReorderingKey()).toBool() ? 1 : 0;
    return defaults::pathReorderMode();
}

// An override that is absent or does not read as a number means "none".
float JSettings::readOptionalFloat(SettingId id) const
{
    bool ok = false;
    // The ok flag, not the number, decides. A stored 0 converts successfully and is a real
    // override of zero, while an absent key fails the conversion and gives kNoOverride.
    const float stored = value(settingKey(id)).toFloat(&ok);
    return ok ? stored : kNoOverride;
}

float JSettings::sv85InstallBaseZOverride() const
{
    return readOptionalFloat(SettingId::sv85InstallBaseZOverride);
}

float JSettings::sv85EscapeMarginOverride() const
{
    return readOptionalFloat(SettingId::sv85EscapeMarginOverride);
}

// ---------------------------------------------------------------------------
// Setters with rules of their own

void JSettings::setUiScalePercent(int value)
{
    // Checked ahead of the store, so a refused value changes neither the key nor the signal state
    // and leaves only the warning.
    if (!rv::settings::isAllowedUiScalePercent(value)) {
        qWarning().noquote() << "JSettings: ignoring interface scale" << value << "%: not an allowed value";
        return;
    }
    if (storeIfChanged(settingKey(SettingId::uiScalePercent), value))
        Q_EMIT uiScalePercentChanged(value);
}

void JSettings::setSvgRotation(int value)
{
    // Whole turns drop out before the comparison: 5 is stored as 1, and 4 while 0 is stored counts
    // as no change.
    const int quarterTurns = value % 4;
    if (!storeIfChanged(settingKey(SettingId::svgRotation), quarterTurns))
        return;
    Q_EMIT svgRotationChanged(quarterTurns);
    Q_EMIT renderSettingChanged();
}

void JSettings::setTextDataRowStart(int value)
{
    if (!storeIfChanged(settingKey(SettingId::textDataRowStart), value))
        return;
    Q_EMIT textDataRowStartChanged(value);
    // Keeps the end from falling before the start. With rows 2 to 4, a start of 6 is stored and
    // signalled first, then the end is moved to 6. The end setter finds 6 not below 6 and stops,
    // so the two setters cannot call each other endlessly. Slots on the first signal still see the
    // old end.
    if (textDataRowEnd() < value)
        setTextDataRowEnd(value);
}

void JSettings::setTextDataRowEnd(int value)
{
    if (!storeIfChanged(settingKey(SettingId::textDataRowEnd), value))
        return;
    Q_EMIT textDataRowEndChanged(value);
    // The mirror case: with rows 3 to 5, an end of 1 pulls the start down to 1, and the start
    // setter then finds nothing left to move.
    if (value < textDataRowStart())
        setTextDataRowStart(value);
}

// Repairs a stored range that ends before it starts by raising the end: 5 and 2 become 5 and 5. An
// absent row counts as 1. It writes directly and sends no signal, since it runs from the
// constructors, before anyone can connect to the object.
void JSettings::normalizeRowRange()
{
    const int start = value(settingKey(SettingId::textDataRowStart), 1).toInt();
    const int end = value(settingKey(SettingId::textDataRowEnd), 1).toInt();
    if (end < start)
        setValue(settingKey(SettingId::textDataRowEnd), start);
}

void JSettings::setZEngage(float value)
{
    qDebug().nospace() << "Setting Z Engage: " << value;
    if (storeIfChanged(settingKey(SettingId::zEngage), value))
        Q_EMIT zEngageChanged(value);
}

void JSettings::setPenLift(float value)
{
    // The test uses the engage height stored at this moment, so a caller that raises both beyond
    // the old lift must order them with care: the new lift is judged against whatever zEngage
    // holds now. With an engage height of 2, a lift of 2 is refused and 2.5 is accepted.
    const float engage = zEngage();
    qDebug() << "Setting pen lift to:" << value << "zEngage:" << engage;
    // The pen must lift above the engage height; NaN fails this test too.
    if (!(value > engage))
        return;
    if (storeIfChanged(settingKey(SettingId::penLift), value))
        Q_EMIT penLiftChanged(value);
}

void JSettings::setXAccel(int value)
{
    qDebug().nospace() << "setting xAccel to: " << value;
    if (storeIfChanged(settingKey(SettingId::xAccel), value))
        Q_EMIT xAccelChanged(value);
}

void JSettings::setYAccel(int value)
{
    qDebug().nospace() << "setting yAccel to: " << value;
    if (storeIfChanged(settingKey(SettingId::yAccel), value))
        Q_EMIT yAccelChanged(value);
}

// Each of the three keys is compared on its own, so an axis that had drifted is brought back in
// line even if the combined value matches already. With xy and y at 100 and x at 80, setting 100
// sends only xFeedrateChanged.
void JSettings::setXYFeedrate(int value)
{
    if (storeIfChanged(settingKey(SettingId::xyFeedrate), value))
        Q_EMIT xyFeedrateChanged(value);
    if (storeIfChanged(settingKey(SettingId::xFeedrate), value))
        Q_EMIT xFeedrateChanged(value);
    if (storeIfChanged(settingKey(SettingId::yFeedrate), value))
        Q_EMIT yFeedrateChanged(value);
}

void JSettings::setPlotterIP(QString value)
{
    qDebug() << "Plotter IP Changed to:" << value;
    if (storeIfChanged(settingKey(SettingId::plotterIP), value))
        Q_EMIT plotterIPChanged(value);
}

void JSettings::setSignaturePath(QString value)
{
    if (!storeIfChanged(settingKey(SettingId::signaturePath), value))
        return;
    Q_EMIT signaturePathChanged(value);
    // The loaded state has no key of its own; it follows from the path. The signal therefore goes
    // out with each path change, also when one non-empty path replaces another.
    Q_EMIT signatureLoadedChanged(!value.isEmpty());
}

bool JSettings::signatureLoaded() const
{
    return !signaturePath().isEmpty();
}

bool JSettings::storeOptionalFloat(const QString &key, float value)
{
    // NaN stands for "no override" and has to be caught before the comparison: it never equals
    // itself, so it could not be recognised as unchanged. Removing a key that is not there reports
    // no change.
    return std::isnan(value) ? removeIfPresent(key) : storeIfChanged(key, value);
}

void JSettings::setSv85InstallBaseZOverride(float value)
{
    // When the override is removed, the signal carries the NaN that was passed in.
    if (storeOptionalFloat(settingKey(SettingId::sv85InstallBaseZOverride), value))
        Q_EMIT sv85InstallBaseZOverrideChanged(value);
}

void JSettings::setSv85EscapeMarginOverride(float value)
{
    if (storeOptionalFloat(settingKey(SettingId::sv85EscapeMarginOverride), value))
        Q_EMIT sv85EscapeMarginOverrideChanged(value);
}

// ---------------------------------------------------------------------------
// Defect amounts

#define RV_JSETTINGS_DEFECT_SETTER(name, setter)                                                             \
    void JSettings::setter(int value)                                                                        \
    {                                                                                                        \
        if (!storeIfChanged(settingKey(SettingId::name), value))                                             \
            return;                                                                                          \
        Q_EMIT name##Changed(value);                                                                         \
        afterDefectChanged();                                                                                \
    }
// In these setters the amount's own signal goes out before afterDefectChanged sends the combined
// one.
RV_JSETTINGS_DEFECT_SETTER(textDefectLeading, setTextDefectLeading)
RV_JSETTINGS_DEFECT_SETTER(textDefectBaseline, setTextDefectBaseline)
RV_JSETTINGS_DEFECT_SETTER(textDefectIndent, setTextDefectIndent)
RV_JSETTINGS_DEFECT_SETTER(textDefectKerning, setTextDefectKerning)
RV_JSETTINGS_DEFECT_SETTER(textDefectLetterSize, setTextDefectLetterSize)
RV_JSETTINGS_DEFECT_SETTER(textDefectScrunch, setTextDefectScrunch)
#undef RV_JSETTINGS_DEFECT_SETTER

// A single amount changed by hand ends any open master adjustment.
void JSettings::afterDefectChanged()
{
    // The setters called by setTextDefectAmount pass through here too. Without this return the
    // first of them would discard the adjustment base, and each would send the combined signal
    // that the caller sends once at the end.
    if (m_defectAmountApplying)
        return;
    m_defectAdjustBase.reset();
    Q_EMIT textDefectAmountChanged();
}

TextDefectValues JSettings::textDefectValues() const
{
    // The values are assigned by position, so this order has to match the member order of
    // TextDefectValues.
    return {textDefectLeading(), textDefectBaseline(), textDefectIndent(), textDefectKerning(),
        textDefectLetterSize(), textDefectScrunch()};
}

int JSettings::textDefectAmount() const
{
    // The qualifier is needed because this member hides the free function of the same name.
    return settings::textDefectAmount(textDefectValues());
}

void JSettings::setTextDefectAmount(int amount)
{
    const TextDefectValues current = textDefectValues();
    // While an adjustment is open, each amount is applied to the values captured at its start, so
    // successive steps do not build on one another's results. Without one, the current values are
    // the starting point.
    const TextDefectValues next = applyTextDefectAmount(m_defectAdjustBase.value_or(current), amount);
    if (next == current)
        return;
    // The flag spans exactly the six setters. It is cleared before the final signal, so a slot
    // there that changes a single amount is treated as a change by hand.
    m_defectAmountApplying = true;
    setTextDefectLeading(next.leading);
    setTextDefectBaseline(next.baseline);
    setTextDefectIndent(next.indent);
    setTextDefectKerning(next.kerning);
    setTextDefectLetterSize(next.letterSize);
    setTextDefectScrunch(next.scrunch);
    m_defectAmountApplying = false;
    Q_EMIT textDefectAmountChanged();
}

void JSettings::beginTextDefectAmountAdjust()
{
    // Calling this again replaces the base with the current values. The base lives in memory only,
    // until the adjustment ends or a single amount is changed.
    m_defectAdjustBase = textDefectValues();
}

void JSettings::endTextDefectAmountAdjust()
{
    m_defectAdjustBase.reset();
}

// Uses the single setters without the applying flag, so each amount that really changes also ends
// an open adjustment and sends the combined signal.
void JSettings::resetTextDefectValues()
{
    setTextDefectLeading(defaults::textDefectLeading());
    setTextDefectBaseline(defaults::textDefectBaseline());
    setTextDefectIndent(defaults::textDefectIndent());
    setTextDefectKerning(defaults::textDefectKerning());
    setTextDefectLetterSize(defaults::textDefectLetterSize());
    setTextDefectScrunch(defaults::textDefectScrunch());
}

// ---------------------------------------------------------------------------
// In-memory and derived values

void JSettings::setUserModifiedMaterialOffset(bool value)
{
    // This flag is a plain member and never reaches the store, so the comparison is made here
    // instead of in storeIfChanged.
    if (m_userModifiedMaterialOffset == value)
        return;
    m_userModifiedMaterialOffset = value;
    Q_EMIT userModifiedMaterialOffsetChanged(value);
}

void JSettings::notifyPlacementRestored()
{
    Q_EMIT placementRestored();
}

QVariantList JSettings::allowedUiScalePercents() const
{
    QVariantList percents;
    // The qualifier reaches the constant in the namespace; the bare name would mean this member
    // function.
    for (const int percent : settings::allowedUiScalePercents)
        percents.append(percent);
    return percents;
}

QString JSettings::penColor(int pen) const
{
    // Every pen shares one default colour, which also answers for unknown pens.
    return isPenNumber(pen) ? (this->*kPenColorReaders[pen - 1])() : defaults::pen1Color();
}

void JSettings::setPenColor(int pen, const QString &color)
{
    // An unknown pen number is ignored without a signal, so the tables are never indexed outside
    // their range.
    if (isPenNumber(pen))
        (this->*kPenColorSetters[pen - 1])(color);
}

// ---------------------------------------------------------------------------
// Per-machine toolset and palette

QVariantMap JSettings::entriesWithPrefix(const QString &prefix) const
{
    // Cutting the prefix off leaves the machine number as the map key: "v0/machines/lastToolset/7"
    // is entered under "7", as text.
    QVariantMap entries;
    const QStringList keys = allKeys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix))
            entries.insert(key.mid(prefix.size()), value(key));
    }
    return entries;
}

QVariantMap JSettings::lastSelectedToolsetNames() const
{
    // toolsetKey(0) ends in a single "0"; dropping that character leaves the prefix shared by all
    // machines, slash included. The values are the entries as stored, not names extracted from
    // them.
    return entriesWithPrefix(toolsetKey(0).chopped(1));
}

QVariantMap JSettings::lastSelectedPaletteIDs() const
{
    return entriesWithPrefix(paletteKey(0).chopped(1));
}

QString JSettings::lastSelectedToolsetNameForID(int machineID) const
{
    return toolsetMember(value(toolsetKey(machineID)), QStringLiteral("name"), true);
}

QString JSettings::lastSelectedToolsetIDForID(int machineID) const
{
    // An older plain-string entry holds no id, so it gives an empty string here although the name
    // query can read it.
    return toolsetMember(value(toolsetKey(machineID)), QStringLiteral("id"), false);
}

void JSettings::setLastSelectedToolsetForID(
    int machineID, const QString &toolsetID, const QString &toolsetName)
{
    const QString key = toolsetKey(machineID);
    // Both texts must be empty to forget the machine. An id "t1" without a name is still stored,
    // as {"id":"t1"}.
    const bool forget = toolsetID.isEmpty() && toolsetName.isEmpty();
    // If nothing was removed or rewritten, neither the disk write nor the signals happen.
    if (!(forget ? removeIfPresent(key) : storeIfChanged(key, toolsetEntry(toolsetID, toolsetName))))
        return;
    // Unlike the plain settings, the per-machine choice goes to disk at once.
    sync();
    Q_EMIT lastSelectedToolsetNamesChanged();
    Q_EMIT lastSelectedToolsetNameChanged(machineID, toolsetName);
}

void JSettings::removeLastSelectedToolsetNameForID(int machineID)
{
    // Removing a choice that does not exist stays silent; otherwise listeners receive an empty
    // name for the machine.
    if (!removeIfPresent(toolsetKey(machineID)))
        return;
    Q_EMIT lastSelectedToolsetNamesChanged();
    Q_EMIT lastSelectedToolsetNameChanged(machineID, QString());
}

QString JSettings::lastSelectedPaletteIDForID(int machineID) const
{
    return value(paletteKey(machineID), QString()).toString();
}

void JSettings::setLastSelectedPaletteForID(int machineID, const QString &paletteID)
{
    const QString key = paletteKey(machineID);
    // An empty id removes the key instead of storing an empty text. The reader answers an empty
    // string for an absent key, so both cases look the same to callers.
    if (!(paletteID.isEmpty() ? removeIfPresent(key) : storeIfChanged(key, paletteID)))
        return;
    sync();
    Q_EMIT lastSelectedPaletteIDsChanged();
    Q_EMIT lastSelectedPaletteIDChanged(machineID, paletteID);
}

void JSettings::removeLastSelectedPaletteForID(int machineID)
{
    if (!removeIfPresent(paletteKey(machineID)))
        return;
    Q_EMIT lastSelectedPaletteIDsChanged();
    Q_EMIT lastSelectedPaletteIDChanged(machineID, QString());
}

// ---------------------------------------------------------------------------
// Presence tests

bool JSettings::hasShowControl() const
{
    return contains(settingKey(SettingId::showControl));
}

bool JSettings::hasVersionedSettingsKeys() const
{
    // Any key under the prefix counts, including per-machine entries and the feature level that
    // resetInternalOnlySettings writes. A store can thus answer true although no setting was ever
    // changed by hand.
    const QStringList keys = allKeys();
    return std::any_of(
        keys.begin(), keys.end(), [](const QString &key) { return key.startsWith(QLatin1String("v0/")); });
}

bool JSettings::hasGroupByColorSetting() const
{
    return contains(settingKey(SettingId::groupByColor));
}

bool JSettings::hasPathReorderSetting() const
{
    // Tests the same two keys that pathReorderMode reads, so this is false exactly when that
    // reader answers with its default.
    return contains(settingKey(SettingId::pathReorderMode)) || contains(legacyPathReorderingKey());
}

// ---------------------------------------------------------------------------
// Snapshot, custom files, factory reset

TextRenderSettings JSettings::textRenderSettings() const
{
    // The snapshot holds its own copies, with the texts converted to std::string, so later changes
    // to the settings do not reach it. Going through the readers fills in the defaults for absent
    // keys.
    TextRenderSettings snapshot;
    snapshot.enabled = textRenderingEnabled();
    snapshot.fontSelection = textFontSelection().toStdString();
    snapshot.additionalFontsPath = textAdditionalFontsPath().toStdString();
    snapshot.letterSpacing = textLetterSpacing();
    snapshot.wordSpacing = textWordSpacing();
    snapshot.overflow = textOverflow();
    snapshot.breakPolicy = textBreakPolicy();
    snapshot.defectsEnabled = textDefectsEnabled();
    const TextDefectValues defects = textDefectValues();
    snapshot.defectLeading = defects.leading;
    snapshot.defectBaseline = defects.baseline;
    snapshot.defectIndent = defects.indent;
    snapshot.defectKerning = defects.kerning;
    snapshot.defectLetterSize = defects.letterSize;
    snapshot.defectScrunch = defects.scrunch;
    snapshot.dataMergeEnabled = textDataMergeEnabled();
    snapshot.previewMerge = textPreviewMerge();
    snapshot.csvFilePath = textCsvFilePath().toStdString();
    snapshot.dataRowStart = textDataRowStart();
    snapshot.dataRowEnd = textDataRowEnd();
    snapshot.csvPreviewCardOpen = csvPreviewCardOpen();
    snapshot.stripWhitespace = textStripWhitespace();
    return snapshot;
}

QString JSettings::customFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/custom/");
}

QString JSettings::customFilePath(const QString &name)
{
    // QDir::filePath only joins the texts: nothing is created or checked, and an absolute name
    // comes back unchanged, without the custom folder.
    return QDir(customFolderPath()).filePath(name);
}

void JSettings::factoryReset()
{
    // The emptied store must be written out right here, because the exit at the end skips the
    // destructor that would otherwise flush it.
    clear();
    sync();

    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/RivvelVantor");
    // Only the JSON files directly in these folders go; the folders themselves and files of other
    // types stay.
    for (const char *folder : {"/ToolLibrary", "/ToolGroupings", "/UserPalettes", "/Profiles"})
        removeJsonFiles(base + QLatin1String(folder));
    // The tool library saves user toolsets below the application's own data
    // folder, not the generic one; they are user files all the same.
    removeJsonFiles(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/RivvelVantor/ToolGroupings"));
    // The result is not looked at, so a missing file does not hold up the reset.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/customColors.dat"));

    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name. setProgram supplies that again, so keeping it
    // would hand the new process an extra argument.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    QProcess relaunch;
    relaunch.setProgram(QCoreApplication::applicationFilePath());
    relaunch.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new process inherits this environment plus the id of the process that started it, which
    // lets it tell a relaunch from an ordinary start.
    environment.insert(
        QLatin1String(kRelaunchAfterPidEnv), QString::number(QCoreApplication::applicationPid()));
    relaunch.setProcessEnvironment(environment);
    // Uses the program, arguments and environment set above, so it must come after them. The
    // detached process keeps running when this one ends.
    relaunch.startDetached();
    // Nothing of this process may write settings back: no destructors, no exit handlers.
    std::_Exit(0);
}

}  // namespace rv::settings
