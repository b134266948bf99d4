/*
 * Stands in for the browser while it lives: http and https links opened through QDesktopServices
 * land in a list.
 */
#include "rvtest/OpenedWebLinks.h"

#include <QDesktopServices>

#include <utility>

namespace rv::test {

OpenedWebLinks::OpenedWebLinks(QObject *parent)
    : QObject(parent)
{
    for (const QString scheme : {QStringLiteral("http"), QStringLiteral("https")})
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedWebLinks::~OpenedWebLinks()
{
    for (const QString scheme : {QStringLiteral("http"), QStringLiteral("https")})
        QDesktopServices::unsetUrlHandler(scheme);
}

QStringList OpenedWebLinks::take()
{
    // Empties the list too, so the next call gives only later links.
    return std::exchange(m_links, {});
}

// QDesktopServices calls this by name.
void OpenedWebLinks::open(const QUrl &url)
{
    m_links.append(url.toString());
}

}  // namespace rv::test
