#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace rv::test {

// Takes the place of the browser behind the desktop services while it
// lives: the http and https links opened reach it instead, so a test can
// ask which were opened (QML reads take()).
class OpenedWebLinks : public QObject
{
    Q_OBJECT

public:
    explicit OpenedWebLinks(QObject *parent = nullptr);
    ~OpenedWebLinks() override;

    // The links opened since the last call, which forgets them.
    Q_INVOKABLE QStringList take();

private Q_SLOTS:
    void open(const QUrl &url);

private:
    QStringList m_links;
};

}  // namespace rv::test
