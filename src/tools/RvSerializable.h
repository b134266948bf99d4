#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// Writes the bytes that makeBytes gives through a temporary file renamed over
// path, so a failed write leaves an existing file untouched; false when any
// step fails. makeBytes runs only once the target is open.
bool writeFileReplacing(const QString &path, const std::function<QByteArray()> &makeBytes);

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
    // The same write for the JSON that makeJson gives; it runs only once the
    // target is open, so it may record that the object is being saved.
    static bool writeJsonFile(const QString &path, const std::function<QJsonObject()> &makeJson);

    RvSerializable() = default;
    RvSerializable(const RvSerializable &) = default;
    RvSerializable &operator=(const RvSerializable &) = default;
};
