/*
 * Reads typed values out of JSON objects without ever failing: each reader checks the stored type
 * and falls back to a default, and intOf() leans on intValue() for the whole-number test.
 */
#include "project/BundleJson.h"

#include <cmath>
#include <limits>

namespace rv::project::bundlejson {

int intValue(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested before the cast, since casting a double that doesn't fit an int is
    // undefined. 3.0 gives 3, while 3.5 and 2147483648 give the fallback.
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return fallback;
    return static_cast<int>(number);
}

int intOf(const QJsonObject &object, const QString &key, int fallback)
{
    return intValue(object.value(key), fallback);
}

double numberOf(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

bool boolOf(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

QString stringOf(const QJsonObject &object, const QString &key)
{
    // A missing key or a value of another type gives an empty string; the number 5 doesn't become
    // "5".
    return object.value(key).toString();
}

QJsonObject objectOf(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QJsonArray arrayOf(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

}  // namespace rv::project::bundlejson
