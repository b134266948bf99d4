/*
 * Hands URLs to the desktop; openWebLink checks the text first and then goes through the virtual
 * open(), so an override sees both.
 */
#include "app/JUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace rv::app {

JUrlOpener::JUrlOpener(QObject *parent)
    : QObject(parent)
{ }

void JUrlOpener::open(const QString &url)
{
    if (url.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

void JUrlOpener::openWebLink(const QString &url)
{
    if (isWebLink(url))
        open(url);
}

bool isWebLink(const QString &url)
{
    // Strict parsing refuses malformed text instead of repairing it. "https:page" fails for lack
    // of a host.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace rv::app
