#pragma once

#include <QObject>
#include <QString>

namespace rv::settings {

// Turns stored values (millimetres, mm/min, mm/s², percent) into the numbers
// and texts the user sees in the chosen unit system, and back. Stateless:
// every operation is a class-level function, also invokable through the
// instance that QML is given. Degrees (rotary machines) are never converted.
// Arithmetic is single precision and numbers print with a point and no
// grouping whatever the locale.
class UnitFormatter : public QObject
{
    Q_OBJECT

public:
    enum class ValueType {
        Length = 0,
        Precision = 1,
        ZHeight = 2,
        Feedrate = 3,
        Acceleration = 4,
        Percentage = 5,
        Distance = 6,
    };
    Q_ENUM(ValueType)

    explicit UnitFormatter(QObject *parent = nullptr);

    Q_INVOKABLE static float toDisplayUnits(float valueMM, bool useInches);
    Q_INVOKABLE static float toStorageUnits(float displayValue, bool useInches);
    // A value type outside the enumeration has 2 decimals and no suffix.
    Q_INVOKABLE static int getDecimalPrecision(int valueType, bool useInches);
    Q_INVOKABLE static QString getUnitSuffix(int valueType, bool useInches, bool useDegrees = false);
    Q_INVOKABLE static QString formatValue(
        float valueMM, int valueType, bool useInches, bool useDegrees = false);
    Q_INVOKABLE static QString formatCustom(
        float valueMM, bool useInches, int decimals, const QString &suffix);
    Q_INVOKABLE static QString formatLength(float valueMM, bool useInches);
    Q_INVOKABLE static QString formatPrecision(float valueMM, bool useInches);
    Q_INVOKABLE static QString formatZHeight(float valueMM, bool useInches);
    Q_INVOKABLE static QString formatFeedrate(float valueMM, bool useInches, bool useDegrees = false);
    Q_INVOKABLE static QString formatAcceleration(float valueMM, bool useInches, bool useDegrees = false);
    // Metres, or inches.
    Q_INVOKABLE static QString formatDistance(float distanceMM, bool useInches);
    // The unit formatRefillDistance picks: 0 mm or inches, 1 m or feet, 2 yards.
    Q_INVOKABLE static int getRefillDistanceUnitIndex(float distanceMM, bool useInches);
    Q_INVOKABLE static QString formatRefillDistance(float distanceMM, bool useInches);
};

}  // namespace rv::settings
