/*
 * Splits the query of an action URL once into decoded keys and still-encoded value views, then
 * answers lookups from that list. Values are decoded only when asked for, and a Base64 payload can
 * go from its view straight to bytes. The helpers that take a QUrl split the query anew on each
 * call, so build one UrlQueryItems to read several keys.
 */
#include "app/ActionUrl.h"

#include <array>

namespace rv::app {

namespace {

QString percentDecoded(QStringView encoded)
{
    if (!encoded.contains(QLatin1Char('%')))
        return encoded.toString();
    // Escapes are read as UTF-8: "%C3%A9" becomes one character.
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

// Both alphabets at once: "+" and "-" are 62, "/" and "_" are 63; -1 is skipped.
constexpr std::array<signed char, 128> kBase64Values = [] {
    std::array<signed char, 128> values {};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = static_cast<signed char>(i);
        values['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<signed char>(52 + i);
    values['+'] = values['-'] = 62;
    values['/'] = values['_'] = 63;
    return values;
}();

}  // namespace

UrlQueryItems::UrlQueryItems(const QUrl &url)
    : m_query(url.query(QUrl::FullyEncoded))
{
    for (QStringView item : QStringView(m_query).tokenize(QLatin1Char('&'))) {
        // Only the first "=" splits, so "data=QQ==" gives "data" and "QQ==". An item without one
        // is a key with an empty value.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QStringView key = equals < 0 ? item : item.left(equals);
        const QStringView value = equals < 0 ? QStringView() : item.mid(equals + 1);
        m_items.append({percentDecoded(key), value});
    }
}

std::optional<QStringView> UrlQueryItems::encodedValue(QStringView key) const
{
    // The first of several equal keys wins. The view points into m_query and must not outlive it.
    for (const auto &[itemKey, itemValue] : m_items) {
        if (itemKey == key)
            return itemValue;
    }
    return std::nullopt;
}

std::optional<QString> UrlQueryItems::value(QStringView key) const
{
    const std::optional<QStringView> encoded = encodedValue(key);
    return encoded ? std::optional(percentDecoded(*encoded)) : std::nullopt;
}

QByteArray UrlQueryItems::decodeBase64Value(QStringView encodedValue)
{
    // Escapes must go first: in "%3D" the decoder would skip only the "%" and take "3" and "D" as
    // data.
    if (encodedValue.contains(QLatin1Char('%')))
        return decodeBase64Url(percentDecoded(encodedValue));
    return decodeBase64Url(encodedValue);
}

bool parseActionUrl(const QUrl &url, QString &action, QString &data)
{
    // Both failures return before the outputs are written, so the caller's strings keep their old
    // values.
    if (!url.isValid() || url.scheme() != QLatin1String("rivvel"))
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return false;
    action = host;
    data = UrlQueryItems(url).value(u"data").value_or(QString());
    return true;
}

bool queryAutoProcess(const UrlQueryItems &query)
{
    return query.value(u"autoProcess") == QStringLiteral("true");
}

bool queryAutoProcess(const QUrl &url)
{
    return queryAutoProcess(UrlQueryItems(url));
}

QString queryRequestedFont(const UrlQueryItems &query)
{
    return query.value(u"font").value_or(QString()).trimmed();
}

QString queryRequestedFont(const QUrl &url)
{
    return queryRequestedFont(UrlQueryItems(url));
}

QString queryJobName(const UrlQueryItems &query)
{
    return query.value(u"jobName").value_or(QString()).trimmed();
}

QString queryJobName(const QUrl &url)
{
    return queryJobName(UrlQueryItems(url));
}

QByteArray decodeBase64Url(QStringView text)
{
    // One pass with a bit accumulator: padding, when present, is skipped like
    // any other character outside the alphabet, so it need not be added.
    QByteArray bytes(text.size() * 3 / 4 + 1, Qt::Uninitialized);
    char *out = bytes.data();
    quint32 bits = 0;
    int bitCount = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const int value = unit < 128 ? kBase64Values[unit] : -1;
        if (value < 0)
            continue;
        // "QUI=" brings 16, 20 and 8: after two characters 12 bits are held, the top 8 give 65
        // ("A") and 4 stay; the third makes 10, giving 66 ("B"). Older bits may shift out at the
        // top, as only the lowest bitCount bits still count.
        bits = (bits << 6) | quint32(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *out++ = char((bits >> bitCount) & 0xFF);
        }
    }
    // The buffer was sized for the longest possible result; skipped characters and a remainder
    // under 8 bits add no byte.
    bytes.truncate(out - bytes.constData());
    return bytes;
}

}  // namespace rv::app
