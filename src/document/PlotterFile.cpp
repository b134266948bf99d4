/*
 * Reads a plotter's init file into one settings object and writes composed text back to disk. Two
 * tables pair JSON keys with members of the settings, so reading a line means walking both tables
 * and converting what is found through one number parser. Values build up across lines and across
 * reads: a key that a file doesn't name keeps its earlier value. Listeners are told once, after
 * the last line. Writing doesn't touch the settings.
 */
#include "document/PlotterFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>

#include "base/FileReplacing.h"
#include "base/NumberText.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

// The keys of the init file and the member each one fills.
struct DoubleKey
{
    const char *key;
    // A pointer to member, applied to the settings object in read(); a new key of this type needs
    // only a new table row.
    double rv::settings::plotterCfg::*field;
};
struct BoolKey
{
    const char *key;
    bool rv::settings::plotterCfg::*field;
};

// Row order matters where two keys fill the same member. A line with xfr 100 and xvm 200 leaves
// qxVel at 200, because the xvm row is visited later. Across lines, the later line wins.
const DoubleKey kDoubleKeys[]
    = {{"g55x", &rv::settings::plotterCfg::qxOff}, {"g55y", &rv::settings::plotterCfg::qyOff},
        {"g55a", &rv::settings::plotterCfg::qaOff}, {"1tr", &rv::settings::plotterCfg::qxTrav},
        {"2tr", &rv::settings::plotterCfg::qyTrav}, {"3tr", &rv::settings::plotterCfg::qzTrav},
        {"4tr", &rv::settings::plotterCfg::qaTrav}, {"xtm", &rv::settings::plotterCfg::qxMax},
        {"ytm", &rv::settings::plotterCfg::qyMax}, {"ztn", &rv::settings::plotterCfg::qzMin},
        {"xfr", &rv::settings::plotterCfg::qxVel}, {"yfr", &rv::settings::plotterCfg::qyVel},
        {"zfr", &rv::settings::plotterCfg::qzVel}, {"afr", &rv::settings::plotterCfg::qaVel},
        {"xvm", &rv::settings::plotterCfg::qxVel}, {"yvm", &rv::settings::plotterCfg::qyVel},
        {"zvm", &rv::settings::plotterCfg::qzVel}, {"avm", &rv::settings::plotterCfg::qaVel},
        {"xjm", &rv::settings::plotterCfg::qxAcc}, {"yjm", &rv::settings::plotterCfg::qyAcc},
        {"zjm", &rv::settings::plotterCfg::qzAcc}, {"ajm", &rv::settings::plotterCfg::qaAcc}};

const BoolKey kBoolKeys[]
    = {{"1po", &rv::settings::plotterCfg::qxPol}, {"2po", &rv::settings::plotterCfg::qyPol},
        {"3po", &rv::settings::plotterCfg::qzPol}, {"4po", &rv::settings::plotterCfg::qaPol},
        {"xhd", &rv::settings::plotterCfg::qxHomd}, {"yhd", &rv::settings::plotterCfg::qyHomd},
        {"zhd", &rv::settings::plotterCfg::qzHomd}, {"ahd", &rv::settings::plotterCfg::qaHomd}};

// A number, or a text that holds one whole (hand-edited files quote them);
// anything else reads as 0.
double numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return 0.0;
    // Trimmed first, since the whole text has to be consumed: " 12.5 " gives 12.5, while "12.5mm"
    // leaves two characters over and gives 0.
    const std::string text = value.toString().trimmed().toStdString();
    std::size_t consumed = 0;
    const std::optional<double> number = rv::base::tryParseDouble(text, &consumed);
    // The finite check keeps infinity and NaN out of the axis settings.
    return number && consumed == text.size() && std::isfinite(*number) ? *number : 0.0;
}

}  // namespace

PlotterFile::PlotterFile(QObject *parent)
    : QObject(parent)
{ }

bool PlotterFile::read(const QUrl &url)
{
    // A URL that isn't a local file yields an empty path, so the open fails and read() returns
    // false with the settings unchanged.
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(rvsvgcore::logSvg) << "Failed to open file for reading:" << url;
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Each line is parsed by itself, so an object has to be complete on one line; one spread
        // over several lines is skipped.
        const QJsonDocument line = QJsonDocument::fromJson(in.readLine().toUtf8());
        if (line.isNull() || line.isEmpty() || !line.isObject())
            continue;
        const QJsonObject object = line.object();
        for (const DoubleKey &entry : kDoubleKeys) {
            // A missing key leaves the member alone, but a key whose value can't be read as a
            // number sets it to 0.
            if (const auto it = object.find(QLatin1String(entry.key)); it != object.end())
                m_settings.*entry.field = numberOf(*it);
        }
        for (const BoolKey &entry : kBoolKeys) {
            if (const auto it = object.find(QLatin1String(entry.key)); it != object.end()) {
                const double value = numberOf(*it);
                // Flags are on for whole numbers other than 0: 1, "1" and 2 give true, while 0 and
                // 0.5 give false.
                m_settings.*entry.field = value == std::trunc(value) && value != 0.0;
            }
        }
    }
    // Sent even if no line matched. The pointer is to this object's own member, so it's valid only
    // as long as this object lives, and a later read changes what it points to.
    emit settingsChanged(&m_settings);
    return true;
}

bool PlotterFile::write(const QUrl &url, const QString &content)
{
    QString error;
    // The text is written as UTF-8, and the previous file is replaced rather than edited in place.
    // The error text is filled in for the warning below.
    if (rv::base::writeFileReplacing(
            url.toLocalFile(), [&] { return content.toUtf8(); }, &error))
        return true;
    qCWarning(rvsvgcore::logSvg) << "Failed to open file for writing:" << url << error;
    return false;
}

}  // namespace rv::document
