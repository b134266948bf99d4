#pragma once

#include <QMetaType>
#include <QObject>

namespace rv::settings {

// Controller axis settings of the "Plotter Settings" dialog (offsets, motor
// travel, power and polarity, travel, feeds, accelerations, homing). Unrelated
// to PlotterConfig. QML reads and writes the members by name; a write stores
// only a value that differs.
class plotterCfg
{
    Q_GADGET
    Q_PROPERTY(double qxOff MEMBER qxOff)
    Q_PROPERTY(double qyOff MEMBER qyOff)
    Q_PROPERTY(double qaOff MEMBER qaOff)
    Q_PROPERTY(double qxTrav MEMBER qxTrav)
    Q_PROPERTY(double qyTrav MEMBER qyTrav)
    Q_PROPERTY(double qzTrav MEMBER qzTrav)
    Q_PROPERTY(double qaTrav MEMBER qaTrav)
    Q_PROPERTY(double qxPow MEMBER qxPow)
    Q_PROPERTY(double qyPow MEMBER qyPow)
    Q_PROPERTY(double qzPow MEMBER qzPow)
    Q_PROPERTY(double qaPow MEMBER qaPow)
    Q_PROPERTY(bool qxPol MEMBER qxPol)
    Q_PROPERTY(bool qyPol MEMBER qyPol)
    Q_PROPERTY(bool qzPol MEMBER qzPol)
    Q_PROPERTY(bool qaPol MEMBER qaPol)
    Q_PROPERTY(double qxMax MEMBER qxMax)
    Q_PROPERTY(double qyMax MEMBER qyMax)
    Q_PROPERTY(double qzMin MEMBER qzMin)
    Q_PROPERTY(double qxVel MEMBER qxVel)
    Q_PROPERTY(double qyVel MEMBER qyVel)
    Q_PROPERTY(double qzVel MEMBER qzVel)
    Q_PROPERTY(double qaVel MEMBER qaVel)
    Q_PROPERTY(double qxAcc MEMBER qxAcc)
    Q_PROPERTY(double qyAcc MEMBER qyAcc)
    Q_PROPERTY(double qzAcc MEMBER qzAcc)
    Q_PROPERTY(double qaAcc MEMBER qaAcc)
    Q_PROPERTY(bool qxHomd MEMBER qxHomd)
    Q_PROPERTY(bool qyHomd MEMBER qyHomd)
    Q_PROPERTY(bool qzHomd MEMBER qzHomd)
    Q_PROPERTY(bool qaHomd MEMBER qaHomd)
    Q_PROPERTY(bool qxHomi MEMBER qxHomi)
    Q_PROPERTY(bool qyHomi MEMBER qyHomi)
    Q_PROPERTY(bool qzHomi MEMBER qzHomi)
    Q_PROPERTY(bool qaHomi MEMBER qaHomi)

public:
    bool operator==(const plotterCfg &) const = default;

    double qxOff = 0;  // "Global Offsets:"
    double qyOff = 0;
    double qaOff = 0;
    double qxTrav = 44;  // "Motor Trav/rev:"
    double qyTrav = 47;
    double qzTrav = 59;
    double qaTrav = 0;
    double qxPow = 0;  // "Motor Power:"; filled from a plotter settings file
    double qyPow = 0;
    double qzPow = 0;
    double qaPow = 0;
    bool qxPol = true;  // "Motor Polarity:"
    bool qyPol = false;
    bool qzPol = false;
    bool qaPol = true;
    double qxMax = 290;  // "Max Travel:"
    double qyMax = 175;
    double qzMin = -5;  // the dialog shows its negation as the Z travel
    double qxVel = 15000;  // "Max Feedrate:"
    double qyVel = 13000;
    double qzVel = 13000;
    double qaVel = 0;
    double qxAcc = 8000;  // "Acceleration:"
    double qyAcc = 5000;
    double qzAcc = 5000;
    double qaAcc = 0;
    bool qxHomd = true;  // "Homing Direction:"
    bool qyHomd = false;
    bool qzHomd = true;
    bool qaHomd = true;
    bool qxHomi = true;  // "Homing Input:"
    bool qyHomi = true;
    bool qzHomi = true;
    bool qaHomi = true;
};

}  // namespace rv::settings

Q_DECLARE_METATYPE(rv::settings::plotterCfg)
Q_DECLARE_METATYPE(rv::settings::plotterCfg *)
