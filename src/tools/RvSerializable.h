#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace rv::tools {

// The JSON interface of every persistent tool-side object. The default file
// operations write and read the object's JSON as an indented document.
class RvSerializable
{
public:
    virtual ~RvSerializable() = default;

    virtual QJsonObject toJson() const = 0;
    virtual bool fromJson(const QJsonObject &json) = 0;

    // Writes through a temporary file renamed over the target, so a failed
    // write leaves an existing file untouched; false when any step fails,
    // with errorString (when given) naming the file and the cause.
    [[nodiscard]] virtual bool saveJsonToFile(const QString &path, QString *errorString = nullptr);
    virtual bool loadJsonFromFile(const QString &path);

protected:
    // The same write for the JSON that makeJson gives; it runs only once the
    // target is open, so it may record that the object is being saved.
    [[nodiscard]] static bool writeJsonFile(
        const QString &path, const std::function<QJsonObject()> &makeJson, QString *errorString);

    RvSerializable() = default;
    RvSerializable(const RvSerializable &) = default;
    RvSerializable &operator=(const RvSerializable &) = default;
};

}  // namespace rv::tools
