/*
 * Loads the discovered-plotters list into a real window and lets a test read its rows and press
 * its buttons. The constructor puts the discovery object into the engine's App, load() then builds
 * and shows the QML, and the remaining calls look up items by objectName in the live item tree.
 * Each query walks the tree again, so the results follow the list as it changes, and before a
 * successful load() the queries find nothing.
 */
#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>

#include "app/AppServices.h"
#include "app/ApplicationEntry.h"
#include "plotter/JPlotterDiscovery.h"

// JDiscoveredPlottersList.qml shown in a window, with App.plotterDiscovery
// set to the given object (null when none).
class DiscoveredPlottersListView
{
public:
    explicit DiscoveredPlottersListView(rv::plotter::JPlotterDiscovery *discovery)
    {
        // Set before load(), so the bindings see this object the first time they are evaluated.
        app().setPlotterDiscovery(discovery);
    }

    // The view's App, for the other objects the list reaches.
    rv::app::AppServices &app() { return rv::app::AppServices::of(*m_view.engine()); }

    bool load()
    {
        // Resolving against the main QML URL replaces its last path segment, so the list is loaded
        // from the plotter directory beside the main file.
        m_view.setSource(QUrl(QString::fromLatin1(rv::app::kMainQmlUrl))
                             .resolved(QUrl(QStringLiteral("plotter/JDiscoveredPlottersList.qml"))));
        if (m_view.status() != QQuickView::Ready)
            return false;
        m_view.resize(640, 400);
        m_view.show();
        return QTest::qWaitForWindowExposed(&m_view);
    }

    QQuickItem *item(const QString &objectName) const
    {
        // With several matches the topmost one on screen is taken.
        const QList<QQuickItem *> found = items(objectName);
        return found.isEmpty() ? nullptr : found.first();
    }

    QString textOf(const QString &objectName) const
    {
        QQuickItem *found = item(objectName);
        // A missing item and an item with empty text both give an empty string; use item() to tell
        // them apart.
        return found ? found->property("text").toString() : QString();
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (QQuickItem *text : items(QStringLiteral("discoveredRowText")))
            texts.append(text->property("text").toString());
        return texts;
    }

    bool rowsArePlainText() const
    {
        // With no rows the loop has nothing to reject and the result is true, so check the row
        // count separately.
        for (QQuickItem *text : items(QStringLiteral("discoveredRowText"))) {
            if (text->property("textFormat").toInt() != 0)  // Text.PlainText
                return false;
        }
        return true;
    }

    // Clicks the row's "Connect" button with the mouse.
    void clickConnect(int row)
    {
        // value() gives null for a row out of range, and the click is then dropped without an
        // error.
        QQuickItem *button = items(QStringLiteral("discoveredConnectButton")).value(row);
        if (!button)
            return;
        // The click position is in window coordinates, so the button's own centre has to be mapped
        // to the scene first.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre.toPoint());
    }

private:
    // In the order of the items on screen, top to bottom.
    QList<QQuickItem *> items(const QString &objectName) const
    {
        QList<QQuickItem *> found;
        // Visual children are followed rather than QObject children, because the delegates of a
        // view are reached through their parent item.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == objectName)
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        if (m_view.rootObject())
            walk(m_view.rootObject());
        // Tree order need not match screen order, so the matches are sorted by their scene y; row
        // 0 is the highest one.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }

    QQuickView m_view;
};
