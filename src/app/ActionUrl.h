#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>
#include <utility>

namespace rv::app {

// Reading "rivvel://<action>?key=value…" URLs. Query keys are
// case-sensitive, values are read fully decoded and a "+" stays a "+".

// The query of a URL, split once: merge payloads make it tens of megabytes,
// so it is neither copied per key nor recoded per lookup.
class UrlQueryItems
{
public:
    explicit UrlQueryItems(const QUrl &url);

    // The fully decoded value of `key`, or nothing when the key is absent.
    std::optional<QString> value(QStringView key) const;
    // The value as it stands in the URL (percent escapes kept), without a copy.
    std::optional<QStringView> encodedValue(QStringView key) const;

    // decodeBase64Url of a fully decoded encoded value; copies nothing when it
    // holds no percent escapes.
    static QByteArray decodeBase64Value(QStringView encodedValue);

private:
    QString m_query;  // fully encoded, so plain ASCII
    QList<std::pair<QString, QStringView>> m_items;  // decoded key, encoded value (a view into m_query)
};

// False for an invalid URL, another scheme or an empty host; otherwise the
// host is the action and "data" (possibly empty) the data.
bool parseActionUrl(const QUrl &url, QString &action, QString &data);

// True only for "autoProcess=true" exactly.
bool queryAutoProcess(const QUrl &url);
bool queryAutoProcess(const UrlQueryItems &query);
// "font" and "jobName", with surrounding blanks removed.
QString queryRequestedFont(const QUrl &url);
QString queryRequestedFont(const UrlQueryItems &query);
QString queryJobName(const QUrl &url);
QString queryJobName(const UrlQueryItems &query);

// Base64url with or without padding; standard Base64 decodes too, and
// characters outside the alphabet are skipped.
QByteArray decodeBase64Url(QStringView text);

}  // namespace rv::app
