#pragma once

#include <QObject>
#include <QString>

namespace rv {

// Key sequences as menus and tooltips show them, in the macOS manner: modifier
// and key glyphs, no plus signs. Qt's Control is shown as ⌘ and Meta as ⌃ on
// every platform.
class ShortcutText : public QObject
{
    Q_OBJECT

public:
    explicit ShortcutText(QObject *parent = nullptr);

    // Text that does not parse as a key sequence comes back unchanged.
    Q_INVOKABLE QString text(const QString &sequence) const;
    // Glyphs of the platform's first binding of a QKeySequence::StandardKey.
    Q_INVOKABLE QString standard(int key) const;
    Q_INVOKABLE bool isPrimary(int key, const QString &sequence) const;
    // Whether any of the platform's bindings of the standard key is the sequence.
    Q_INVOKABLE bool isBound(int key, const QString &sequence) const;
    // "Ctrl + shift", "click" gives "⇧⌘-click"; unknown modifier words are ignored.
    Q_INVOKABLE QString gesture(const QString &modifiers, const QString &action) const;
};

}  // namespace rv
