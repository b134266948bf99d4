#include "document/PlotterFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>

#include "base/FileReplacing.h"
#include "gcodecore/svg/SvgLog.h"

namespace rv::document {

namespace {

// The keys of the init file and the member each one fills.
struct DoubleKey
{
    const char *key;
    double plotterCfg::*field;
};
struct BoolKey
{
    const char *key;
    bool plotterCfg::*field;
};

const DoubleKey kDoubleKeys[] = {{"g55x", &plotterCfg::qxOff}, {"g55y", &plotterCfg::qyOff},
    {"g55a", &plotterCfg::qaOff}, {"1tr", &plotterCfg::qxTrav}, {"2tr", &plotterCfg::qyTrav},
    {"3tr", &plotterCfg::qzTrav}, {"4tr", &plotterCfg::qaTrav}, {"xtm", &plotterCfg::qxMax},
    {"ytm", &plotterCfg::qyMax}, {"ztn", &plotterCfg::qzMin}, {"xfr", &plotterCfg::qxVel},
    {"yfr", &plotterCfg::qyVel}, {"zfr", &plotterCfg::qzVel}, {"afr", &plotterCfg::qaVel},
    {"xvm", &plotterCfg::qxVel}, {"yvm", &plotterCfg::qyVel}, {"zvm", &plotterCfg::qzVel},
    {"avm", &plotterCfg::qaVel}, {"xjm", &plotterCfg::qxAcc}, {"yjm", &plotterCfg::qyAcc},
    {"zjm", &plotterCfg::qzAcc}, {"ajm", &plotterCfg::qaAcc}};

const BoolKey kBoolKeys[] = {{"1po", &plotterCfg::qxPol}, {"2po", &plotterCfg::qyPol},
    {"3po", &plotterCfg::qzPol}, {"4po", &plotterCfg::qaPol}, {"xhd", &plotterCfg::qxHomd},
    {"yhd", &plotterCfg::qyHomd}, {"zhd", &plotterCfg::qzHomd}, {"ahd", &plotterCfg::qaHomd}};

}  // namespace

PlotterFile::PlotterFile(QObject *parent)
    : QObject(parent)
{ }

bool PlotterFile::read(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(rvsvgcore::logSvg) << "Failed to open file for reading:" << url;
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QJsonDocument line = QJsonDocument::fromJson(in.readLine().toUtf8());
        if (line.isNull() || line.isEmpty() || !line.isObject())
            continue;
        const QJsonObject object = line.object();
        for (const DoubleKey &entry : kDoubleKeys) {
            if (const auto it = object.find(QLatin1String(entry.key)); it != object.end())
                m_settings.*entry.field = it->isDouble() ? it->toDouble() : 0.0;
        }
        for (const BoolKey &entry : kBoolKeys) {
            if (const auto it = object.find(QLatin1String(entry.key)); it != object.end()) {
                const double value = it->toDouble();
                m_settings.*entry.field = it->isDouble() && value == std::trunc(value) && value != 0.0;
            }
        }
    }
    emit settingsChanged(&m_settings);
    return true;
}

bool PlotterFile::write(const QUrl &url, const QString &content)
{
    QString error;
    if (rv::base::writeFileReplacing(
            url.toLocalFile(), [&] { return content.toUtf8(); }, &error))
        return true;
    qCWarning(rvsvgcore::logSvg) << "Failed to open file for writing:" << url << error;
    return false;
}

}  // namespace rv::document
