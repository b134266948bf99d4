/*
 * Turns a merge URL into a MergeRequest in one pass: address, CSV, template, layout, then kind.
 * The kind is set last, so each early return leaves it at Nothing, with an error set unless the
 * data was simply absent. An oversized template does not fail the request; it is dropped and
 * flagged, and the CSV still goes through.
 */
#include "app/MergeRequest.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ActionUrl.h"

namespace rv::app {

namespace {

// One comma or line break is enough; this tells a table from a single word and does not check its
// structure.
bool looksLikeCsv(const QByteArray &bytes)
{
    return bytes.contains(',') || bytes.contains('\n');
}

// A given value that is not a finite number reads as 0, which still counts
// as given.
double layoutValue(const UrlQueryItems &query, QStringView key, double absent)
{
    const std::optional<QString> text = query.value(key);
    if (!text)
        return absent;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

}  // namespace

MergeRequest parseMergeRequest(const QUrl &url, qint64 maxBytes)
{
    MergeRequest request;
    if (!url.isValid() || url.scheme() != QLatin1String("rivvel") || url.host() != QLatin1String("merge")) {
        request.error = MergeRequest::NotMergeUrl;
        return request;
    }
    const UrlQueryItems query(url);
    const QStringView data = query.encodedValue(u"data").value_or(QStringView());
    if (data.isEmpty())
        return request;

    // The CSV test comes before the size test, so a huge single word is "not CSV".
    QByteArray csv = UrlQueryItems::decodeBase64Value(data);
    if (!looksLikeCsv(csv)) {
        request.error = MergeRequest::NotCsv;
        return request;
    }
    if (csv.size() > maxBytes) {
        request.error = MergeRequest::CsvTooLarge;
        return request;
    }
    request.csv = std::move(csv);

    const QStringView templateText = query.encodedValue(u"template").value_or(QStringView());
    if (!templateText.isEmpty()) {
        QByteArray templateSvg = UrlQueryItems::decodeBase64Value(templateText);
        if (templateSvg.size() > maxBytes)
            request.templateTooLarge = true;
        else
            request.templateSvg = std::move(templateSvg);
    }

    // Zero means no paper size, but a margin of 0 is a real choice, hence the different defaults.
    // Unreadable text therefore differs in effect: "paperW=abc" gives 0 and counts as not given,
    // while "mTop=abc" gives 0 and counts as a margin.
    request.paperW = layoutValue(query, u"paperW", 0);
    request.paperH = layoutValue(query, u"paperH", 0);
    request.marginTop = layoutValue(query, u"mTop", -1);
    request.marginRight = layoutValue(query, u"mRight", -1);
    request.marginBottom = layoutValue(query, u"mBottom", -1);
    request.marginLeft = layoutValue(query, u"mLeft", -1);
    request.autoProcess = queryAutoProcess(query);
    request.requestedFont = queryRequestedFont(query);
    request.jobName = queryJobName(query);

    const std::array margins {
        request.marginTop, request.marginRight, request.marginBottom, request.marginLeft};
    const bool hasLayout = request.paperW > 0 || request.paperH > 0
        || std::any_of(margins.begin(), margins.end(), [](double m) { return m >= 0; });
    // With "mTop=0" alone the request is a Package; with "mTop=-5" alone, or only a dropped
    // template, it stays CsvOnly.
    request.kind
        = hasLayout || !request.templateSvg.isEmpty() ? MergeRequest::Package : MergeRequest::CsvOnly;
    return request;
}

}  // namespace rv::app
