#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeySequence;

namespace rv::app {

// Key sequences as menus and tooltips show them, in the platform's own
// notation: on macOS modifier and key glyphs without plus signs (Qt's Control
// is ⌘, Meta is ⌃); elsewhere the key names joined by "+" (Ctrl+Shift+S).
class ShortcutText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Notation { Glyphs, Names };

    // The notation of the platform the program runs on. QML's singleton is
    // made with it and lives as long as the engine that first asked for it.
    explicit ShortcutText(QObject *parent = nullptr);
    explicit ShortcutText(Notation notation, QObject *parent = nullptr);

    static Notation platformNotation();

    // Text that does not parse as a key sequence comes back unchanged.
    Q_INVOKABLE QString text(const QString &sequence) const;
    // Glyphs of the platform's first binding of a QKeySequence::StandardKey.
    Q_INVOKABLE QString standard(int key) const;
    Q_INVOKABLE bool isPrimary(int key, const QString &sequence) const;
    // Whether any of the platform's bindings of the standard key is the sequence.
    Q_INVOKABLE bool isBound(int key, const QString &sequence) const;
    // "Ctrl + shift", "click" gives "⇧⌘-click" in glyphs and "Ctrl+Shift+click"
    // in names; unknown modifier words are ignored.
    Q_INVOKABLE QString gesture(const QString &modifiers, const QString &action) const;

private:
    QString form(const QKeySequence &sequence) const;

    Notation m_notation;
};

}  // namespace rv::app
