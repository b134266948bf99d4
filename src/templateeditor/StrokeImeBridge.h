#pragma once

// Connects the platform input method to a text box edited as stroke glyphs.
// An event filter on the overlay's TextEdit: in stroke mode it places the
// input method's windows at the stroke caret, lets the TextEdit keep the
// preedit but draw it invisibly, hands every preedit to the stroke edit
// controller and gives the overlay the preedit's decorations to draw. In
// native mode it passes everything through.

#include <QInputMethodEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>

namespace rv::templateeditor {

class StrokeEditController;

class StrokeImeBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    struct Preedit
    {
        QString text;
        int cursor = 0;
        bool cursorVisible = true;
        QList<QInputMethodEvent::Attribute> attributes;
    };

    explicit StrokeImeBridge(QObject *parent = nullptr);
    ~StrokeImeBridge() override;

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    QObject *controller() const;
    void setController(QObject *controller);
    bool active() const { return m_active; }
    void setActive(bool active);

    Q_INVOKABLE QVariantList preeditDecorations() const;
    Q_INVOKABLE QRectF cursorRect() const;
    Q_INVOKABLE QRectF anchorRect() const;

    const Preedit &preedit() const { return m_preedit; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void targetChanged();
    void controllerChanged();
    void activeChanged();
    void inputProcessed();

private:
    bool strokeActive() const;
    bool handleQuery(QEvent *event);
    bool handleInputMethod(QInputMethodEvent *event);
    void updateHiding();
    void updateRects();
    // Sends to the target, letting the event through the filter.
    void sendOwn(QEvent *event);
    bool targetHasFocus() const;
    // The caret before code point k of the preedit.
    QRectF preeditCaret(int codePoint) const;
    int codePointsBefore(int utf16) const;

    QPointer<QObject> m_target;
    QPointer<StrokeEditController> m_controller;
    QList<QMetaObject::Connection> m_controllerConnections;
    bool m_active = false;
    bool m_hiding = false;
    Preedit m_preedit;
    QEvent *m_ownEvent = nullptr;
};

}  // namespace rv::templateeditor
