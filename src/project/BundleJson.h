#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace rv::project::bundlejson {

// How a bundle's "meta.json" is read: a key of the wrong JSON type, or an
// integer key that isn't a whole number in the 32-bit range, reads as its
// default. Older and hand-edited bundles then still open.
int intValue(const QJsonValue &value, int fallback);
int intOf(const QJsonObject &object, const QString &key, int fallback);
double numberOf(const QJsonObject &object, const QString &key, double fallback);
bool boolOf(const QJsonObject &object, const QString &key, bool fallback);
QString stringOf(const QJsonObject &object, const QString &key);
QJsonObject objectOf(const QJsonObject &object, const QString &key);
QJsonArray arrayOf(const QJsonObject &object, const QString &key);

}  // namespace rv::project::bundlejson
