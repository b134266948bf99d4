/*
 * Turns key sequences into the text shown to users and compares them with the platform's standard
 * bindings. Portable text is parsed, or a standard key is looked up, and the resulting sequence
 * goes through form(), which chooses between the glyph tables here and Qt's own native text.
 * gesture() takes a separate path: it reads modifier words itself and appends a free action text.
 * The notation is set at construction and only read afterwards, so the methods need no order of
 * calls.
 */
#include "app/ShortcutText.h"

#include <QKeySequence>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace rv::app {

namespace {

// Within one combination the modifiers always appear in this order.
constexpr std::array<std::pair<Qt::KeyboardModifier, char16_t>, 4> kModifierGlyphs {{
    {Qt::MetaModifier, u'\u2303'},
    {Qt::AltModifier, u'\u2325'},
    {Qt::ShiftModifier, u'\u21E7'},
    {Qt::ControlModifier, u'\u2318'},
}};

// Return and Enter are separate keys in Qt, the latter on the keypad, so each has its own entry. A
// key that is not listed is still shown, by its name, through the fallback in keyGlyph().
constexpr std::array<std::pair<Qt::Key, char16_t>, 14> kKeyGlyphs {{
    {Qt::Key_Escape, u'\u238B'},
    {Qt::Key_Tab, u'\u21E5'},
    {Qt::Key_Backspace, u'\u232B'},
    {Qt::Key_Return, u'\u21A9'},
    {Qt::Key_Enter, u'\u2324'},
    {Qt::Key_Delete, u'\u2326'},
    {Qt::Key_Home, u'\u2196'},
    {Qt::Key_End, u'\u2198'},
    {Qt::Key_Left, u'\u2190'},
    {Qt::Key_Up, u'\u2191'},
    {Qt::Key_Right, u'\u2192'},
    {Qt::Key_Down, u'\u2193'},
    {Qt::Key_PageUp, u'\u21DE'},
    {Qt::Key_PageDown, u'\u21DF'},
}};

// The names in the order the platform's key-sequence type writes them.
constexpr std::array<std::pair<Qt::KeyboardModifier, const char *>, 4> kModifierNames {{
    {Qt::MetaModifier, "Meta"},
    {Qt::ControlModifier, "Ctrl"},
    {Qt::AltModifier, "Alt"},
    {Qt::ShiftModifier, "Shift"},
}};

// Walks the table rather than the flags, so the output order never depends on the input: Control
// with Shift gives ⇧⌘. A flag outside the table, such as the keypad modifier, leaves no trace.
QString modifierGlyphs(Qt::KeyboardModifiers modifiers)
{
    QString glyphs;
    for (const auto &[modifier, glyph] : kModifierGlyphs) {
        if (modifiers.testFlag(modifier))
            glyphs.append(QChar(glyph));
    }
    return glyphs;
}

QString keyGlyph(Qt::Key key)
{
    for (const auto &[known, glyph] : kKeyGlyphs) {
        if (known == key)
            return QString(QChar(glyph));
    }
    // Letters, digits and function keys end here: Key_S gives "S" and Key_F5 gives "F5". Portable
    // text keeps the name independent of the user's language.
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

// A sequence can hold several combinations pressed one after another; each is converted alone, so
// "Ctrl+K, Ctrl+S" becomes "⌘K, ⌘S". An empty sequence gives an empty string.
QString glyphForm(const QKeySequence &sequence)
{
    QStringList combinations;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        combinations.append(modifierGlyphs(combination.keyboardModifiers()) + keyGlyph(combination.key()));
    }
    return combinations.join(QStringLiteral(", "));
}

// Empty when the text is empty or names a key Qt does not know.
std::optional<QKeySequence> parsePortable(const QString &text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.isEmpty())
        return std::nullopt;
    // An unknown key name does not empty the whole sequence, it only marks its own combination.
    // Every combination is therefore checked, and one bad part refuses the text.
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown)
            return std::nullopt;
    }
    return sequence;
}

// Qt lists the primary binding first. A platform may have no binding for a standard key, and
// calling first() on that empty list would be invalid.
std::optional<QKeySequence> firstBinding(int key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::StandardKey(key));
    if (bindings.isEmpty())
        return std::nullopt;
    return bindings.first();
}

// Each name brings its own trailing plus, so a caller can append the action directly: Control and
// Shift give "Ctrl+Shift+", and no modifiers give an empty string without a stray plus.
QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    QString names;
    for (const auto &[modifier, name] : kModifierNames) {
        if (modifiers.testFlag(modifier))
            names.append(QLatin1String(name) + QLatin1Char('+'));
    }
    return names;
}

}  // namespace

ShortcutText::ShortcutText(QObject *parent)
    : ShortcutText(platformNotation(), parent)
{ }

ShortcutText::ShortcutText(Notation notation, QObject *parent)
    : QObject(parent)
    , m_notation(notation)
{ }

ShortcutText::Notation ShortcutText::platformNotation()
{
#ifdef Q_OS_MACOS
    return Notation::Glyphs;
#else
    return Notation::Names;
#endif
}

QString ShortcutText::form(const QKeySequence &sequence) const
{
    // Native text may use translated key names, while gesture() writes the fixed names of
    // kModifierNames.
    return m_notation == Notation::Glyphs ? glyphForm(sequence) : sequence.toString(QKeySequence::NativeText);
}

QString ShortcutText::text(const QString &sequence) const
{
    const auto parsed = parsePortable(sequence);
    return parsed ? form(*parsed) : sequence;
}

QString ShortcutText::standard(int key) const
{
    const auto binding = firstBinding(key);
    return binding ? form(*binding) : QString();
}

bool ShortcutText::isPrimary(int key, const QString &sequence) const
{
    const auto parsed = parsePortable(sequence);
    const auto binding = firstBinding(key);
    // Both optionals must hold a value before they are compared; comparing them directly would
    // make unreadable text equal to a standard key without a binding.
    return parsed && binding && *parsed == *binding;
}

bool ShortcutText::isBound(int key, const QString &sequence) const
{
    const auto parsed = parsePortable(sequence);
    // Comparing parsed sequences instead of text makes the spelling irrelevant: "ctrl+s" matches a
    // binding of Ctrl+S.
    return parsed && QKeySequence::keyBindings(QKeySequence::StandardKey(key)).contains(*parsed);
}

QString ShortcutText::gesture(const QString &modifiers, const QString &action) const
{
    static const std::array<std::pair<QLatin1String, Qt::KeyboardModifier>, 4> words {{
        {QLatin1String("ctrl"), Qt::ControlModifier},
        {QLatin1String("alt"), Qt::AltModifier},
        {QLatin1String("shift"), Qt::ShiftModifier},
        {QLatin1String("meta"), Qt::MetaModifier},
    }};
    Qt::KeyboardModifiers selected;
    for (const QString &part : modifiers.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        // Trimming and lowering let "Ctrl + shift" match the table as "ctrl" and "shift". The
        // flags are combined with OR, so repeated words change nothing and the order of the words
        // is lost on purpose: the output order comes from the glyph or name table.
        const QString word = part.trimmed().toLower();
        for (const auto &[name, modifier] : words) {
            if (word == name)
                selected |= modifier;
        }
    }
    if (m_notation == Notation::Glyphs)
        return modifierGlyphs(selected) + QLatin1Char('-') + action;
    return modifierNames(selected) + action;
}

}  // namespace rv::app
