#pragma once

#include <QJsonObject>
#include <QString>

// The JSON interface of every persistent tool-side object. The default file
// operations write and read the object's JSON as an indented document.
class RvSerializable
{
public:
    virtual ~RvSerializable() = default;

    virtual QJsonObject toJson() const = 0;
    virtual bool fromJson(const QJsonObject &json) = 0;

    // Writes through a temporary file renamed over the target, so a failed
    // write leaves an existing file untouched; false when any step fails.
    virtual bool saveJsonToFile(const QString &path);
    virtual bool loadJsonFromFile(const QString &path);

protected:
    RvSerializable() = default;
    RvSerializable(const RvSerializable &) = default;
    RvSerializable &operator=(const RvSerializable &) = default;
};
