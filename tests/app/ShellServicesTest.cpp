// Shortcut texts, bundled fonts, the bitmap converter and the URL opener.
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QKeySequence>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/BundledFonts.h"
#include "app/JUrlOpener.h"
#include "app/RvBitmapConverter.h"
#include "app/ShortcutText.h"

// Qt's Ctrl becomes ⌘ and Meta becomes ⌃, as Qt swaps the two on a Mac. Modifiers come out in the
// fixed order ⌃⌥⇧⌘ however they were given, so "Shift+Alt+Meta+Ctrl+PgDown" gives ⌃⌥⇧⌘⇟. Text that
// is no valid key sequence is returned unchanged.
TEST(ShortcutText, KeySequencesBecomeGlyphsInTheMacNotation)
{
    const struct
    {
        QString sequence;
        QString text;
    } cases[] = {
        {"Ctrl+Shift+S", QString::fromUtf8("⇧⌘S")},
        {"Meta+Alt+Left", QString::fromUtf8("⌃⌥←")},
        {"Ctrl+K, Ctrl+C", QString::fromUtf8("⌘K, ⌘C")},
        {"Esc", QString::fromUtf8("⎋")},
        {"Shift+Alt+Meta+Ctrl+PgDown", QString::fromUtf8("⌃⌥⇧⌘⇟")},
        {"Ctrl+F5", QString::fromUtf8("⌘F5")},
        {"Space", "Space"},
        {"Return", QString::fromUtf8("↩")},
        {"", ""},
        {"Ctrl+Bogus", "Ctrl+Bogus"},
        {"NotAKey", "NotAKey"},
    };
    // The notation is set explicitly, so the glyphs are checked on other platforms too.
    const rv::app::ShortcutText shortcuts {rv::app::ShortcutText::Notation::Glyphs};
    for (const auto &c : cases) {
        // Names the sequence in a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(c.sequence.toStdString());
        EXPECT_EQ(shortcuts.text(c.sequence), c.text);
    }
}

// Linux and Windows users read Ctrl and Alt, not the Mac's ⌘ and ⌥.
TEST(ShortcutText, KeySequencesKeepKeyNamesElsewhere)
{
#ifndef Q_OS_MACOS
    // Only the platform's default is tied to the system; the table below runs everywhere because
    // it asks for names itself.
    EXPECT_EQ(rv::app::ShortcutText::platformNotation(), rv::app::ShortcutText::Notation::Names);
#endif
    // The order here is Meta, Ctrl, Alt, Shift, so "Shift+Alt+Meta+Ctrl+S" is rearranged. In
    // "Ctrl++" the second plus is the key itself and must survive any splitting at plus signs.
    const struct
    {
        QString sequence;
        QString text;
    } cases[] = {
        {"Ctrl+Shift+S", "Ctrl+Shift+S"},
        {"Meta+Alt+Left", "Meta+Alt+Left"},
        {"Shift+Alt+Meta+Ctrl+S", "Meta+Ctrl+Alt+Shift+S"},
        {"Ctrl+K, Ctrl+C", "Ctrl+K, Ctrl+C"},
        {"Esc", "Esc"},
        {"Ctrl+Alt+1", "Ctrl+Alt+1"},
        {"Ctrl++", "Ctrl++"},
        {"", ""},
        {"Ctrl+Bogus", "Ctrl+Bogus"},
    };
    const rv::app::ShortcutText shortcuts {rv::app::ShortcutText::Notation::Names};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence.toStdString());
        EXPECT_EQ(shortcuts.text(c.sequence), c.text);
    }
    // Modifiers are matched without regard to case or surrounding spaces, then written in the
    // usual order.
    EXPECT_EQ(shortcuts.gesture("Ctrl + shift", "click"), "Ctrl+Shift+click");
    EXPECT_EQ(shortcuts.gesture("shift+alt+meta+ctrl", "drag"), "Meta+Ctrl+Alt+Shift+drag");
    // "Cmd" is not a known modifier and is dropped, and with no modifier left there is no leading
    // plus either.
    EXPECT_EQ(shortcuts.gesture("Cmd", "scroll"), "scroll");
    EXPECT_EQ(shortcuts.standard(QKeySequence::Copy), "Ctrl+C");
}

TEST(ShortcutText, GesturesAndStandardKeys)
{
    const rv::app::ShortcutText shortcuts {rv::app::ShortcutText::Notation::Glyphs};
    EXPECT_EQ(shortcuts.gesture("Ctrl + shift", "click"), QString::fromUtf8("⇧⌘-click"));
    // With glyphs the hyphen stays even when no modifier precedes it, unlike the plus in the
    // notation with names.
    EXPECT_EQ(shortcuts.gesture("", "click"), "-click");
    // The unknown "Cmd" is skipped without losing the Alt that follows it.
    EXPECT_EQ(shortcuts.gesture("Cmd+Alt", "scroll"), QString::fromUtf8("⌥-scroll"));
    // Plus signs at the ends produce empty parts, which are ignored.
    EXPECT_EQ(shortcuts.gesture("+ctrl+", "scroll"), QString::fromUtf8("⌘-scroll"));

    EXPECT_EQ(shortcuts.standard(QKeySequence::Copy), QString::fromUtf8("⌘C"));
    // This key has no bindings, so there is no text to show.
    EXPECT_EQ(shortcuts.standard(QKeySequence::UnknownKey), "");
    EXPECT_TRUE(shortcuts.isPrimary(QKeySequence::Copy, "Ctrl+C"));
    // Only the first binding is primary. Ctrl+Insert also copies, as the isBound() check below
    // confirms, but it is not the one to display.
    EXPECT_FALSE(shortcuts.isPrimary(QKeySequence::Copy, "Ctrl+Insert"));
    EXPECT_FALSE(shortcuts.isPrimary(QKeySequence::Copy, ""));
    // Any binding counts, not only the first.
    EXPECT_TRUE(shortcuts.isBound(QKeySequence::Copy, "Ctrl+C"));
    EXPECT_TRUE(shortcuts.isBound(QKeySequence::Copy, "Ctrl+Insert"));
    EXPECT_FALSE(shortcuts.isBound(QKeySequence::Copy, "Ctrl+Q"));
    // Empty text never counts as a binding, so an action without a shortcut does not match by
    // accident.
    EXPECT_FALSE(shortcuts.isBound(QKeySequence::Copy, ""));
    EXPECT_FALSE(shortcuts.isPrimary(QKeySequence::UnknownKey, "Ctrl+C"));
}

TEST(BundledFonts, RegistersWhatShipsAndTheSymbolFontCoversItsNineSymbols)
{
    // The result lists the files that could not be registered, so a folder that does not exist
    // returns all five names.
    EXPECT_EQ(rv::app::registerBundledFonts(QStringLiteral("/no/such/folder")),
        (QStringList {"OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "OpenSans-Bold.ttf",
            "SourceCodePro-Regular.ttf", "RivvelSymbols-Regular.ttf"}));

    // One font is missing from the resources, and the other four must be registered all the same.
    EXPECT_EQ(rv::app::registerBundledFonts(QStringLiteral(":/qrc/fonts")),
        QStringList {"SourceCodePro-Regular.ttf"});
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains("Open Sans"));
    ASSERT_TRUE(families.contains("Rivvel Symbols"));
    // Lets Qt take symbols that the text font lacks from the symbol font. The next line expects
    // the same for Source Code Pro, although its file was just reported as missing.
    EXPECT_TRUE(QFont::substitutes("Open Sans").contains("Rivvel Symbols", Qt::CaseInsensitive));
    EXPECT_TRUE(QFont::substitutes("Source Code Pro").contains("Rivvel Symbols", Qt::CaseInsensitive));

    QFont symbolFont(QStringLiteral("Rivvel Symbols"));
    symbolFont.setPixelSize(32);
    const QRawFont raw = QRawFont::fromFont(symbolFont);
    // Font matching quietly picks another family when the requested one is not found; the glyph
    // checks below would then test the wrong font.
    ASSERT_EQ(raw.familyName(), "Rivvel Symbols");
    for (const char32_t symbol : {0x2192, 0x2197, 0x22EE, 0x24D8, 0x25B8, 0x25BE, 0x26A0, 0x270E, 0x2713}) {
        SCOPED_TRACE(std::to_string(symbol));
        EXPECT_TRUE(raw.supportsCharacter(symbol));
        // A font can map a character to an empty glyph, so being supported is not enough. The
        // glyph is looked up and must have an outline to draw.
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&symbol, 1));
        ASSERT_EQ(glyphs.size(), 1);
        EXPECT_FALSE(raw.pathForGlyph(glyphs.first()).isEmpty()) << "the glyph has an outline";
    }
    // Plain letters must be absent, so that the symbol font cannot stand in for the text font.
    EXPECT_FALSE(raw.supportsCharacter(U'A'));
}

TEST(RvBitmapConverter, InputUrlBecomesAPathAndTheImageLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    // An unequal width and height make the size check below notice swapped sides.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));

    rv::app::RvBitmapConverter converter;
    EXPECT_TRUE(converter.inputFile().isEmpty());
    testing::internal::CaptureStdout();
    // Set by property name, which also checks that the names are known to Qt's meta-object system.
    // The path is absolute, so the text becomes a file URL with three slashes, which is stored as
    // the bare path.
    converter.setProperty("inputFile", "file://" + path);
    converter.setProperty("outputFile", "/tmp/out.svg");
    // Ends the capture before the checks, so that their failure output is not swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(converter.inputFile(), path);
    EXPECT_EQ(converter.property("outputFile").toString(), "/tmp/out.svg");
    EXPECT_EQ(converter.image().size(), QSize(3, 2));
    // Compared exactly, including the two spaces in the last line.
    EXPECT_EQ(out,
        "Bitmap Input file set to " + path.toStdString() + "\nBitmap Loaded into QImage\n"
            + "Bitmap Output File set to  /tmp/out.svg\n");

    testing::internal::CaptureStdout();
    converter.setInputFile("file:///tmp/a.png");
    EXPECT_EQ(converter.inputFile(), "/tmp/a.png");
    // rfind() from position 0 tests only the start of the text. What follows depends on whether
    // that image exists on the machine.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Bitmap Input file set to /tmp/a.png\n", 0), 0u);
}

namespace {

// Receives what the desktop services would hand to the browser.
class UrlHandler : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Called through Qt's meta-object system by the name given at registration, so it has to
    // remain a slot with this name and a QUrl argument.
    void handle(const QUrl &url) { urls << url; }
};

// openWebLink() calls the virtual open() for links it accepts. Overriding that records them
// without starting a browser.
class RecordingUrlOpener : public rv::app::JUrlOpener
{
public:
    QStringList opened;
    void open(const QString &url) override { opened << url; }
};

}  // namespace

TEST(JUrlOpener, NetworkLinksOpenOnlyOverHttpOrHttps)
{
    RecordingUrlOpener opener;
    for (const char *link : {"https://example.org/notes", "HTTP://example.org/get", "javascript:alert(1)",
             "file:///etc/passwd", "smb://host/share", "", "https://"})
        opener.openWebLink(QString::fromLatin1(link));
    EXPECT_EQ(opener.opened, (QStringList {"https://example.org/notes", "HTTP://example.org/get"}));
}

TEST(JUrlOpener, OpensThroughTheDesktopServicesAndIgnoresEmptyText)
{
    UrlHandler handler;
    // Takes over https for the whole process, so the call below ends in the handler instead of a
    // browser.
    QDesktopServices::setUrlHandler("https", &handler, "handle");
    rv::app::JUrlOpener opener;
    opener.open(QString());
    opener.open("https://example.org/a b");
    // Undone before the assertion, which may leave the test early and would otherwise keep a local
    // object registered.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(handler.urls.size(), 1);
    // The space in the opened text arrives percent-encoded.
    EXPECT_EQ(handler.urls.first(), QUrl("https://example.org/a%20b"));
}

#include "ShellServicesTest.moc"
