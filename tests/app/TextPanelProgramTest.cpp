// The Text view in the real main window over a test-mode context, driven
// with the mouse and keyboard as a user would: a text document opens on it,
// its controls reach the settings store, a merge over rows 1 to 3 makes three
// pages, and a CSV opened as a document becomes the merge data once the user
// agrees.
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

const QByteArray kLetter = "Dear {{name}},\nthank you.\n";
// The merge wants at least two columns.
const QByteArray kPeople = "name,city\nAnn,Oslo\nBo,Rome\nCy,Lima\nDee,Pune\n";

class TextPanelProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        {
            rv::settings::JSettings settings;
            settings.setAutoSwitchToTextTabOnOpen(true);
            settings.setSkipCsvOpenConfirmation(false);
            settings.setTextDataMergeEnabled(false);
            settings.setTextCsvFilePath(QString());
            settings.setTextDataRowStart(1);
            settings.setTextDataRowEnd(1);
            settings.setTextPanelCurrentTab(QStringLiteral("text"));
            for (const char *card : {"cardTextFontOpen", "cardTextSpacingOpen", "cardTextDefectsOpen",
                     "cardTextSignatureOpen", "cardTextMergeOpen"})
                settings.setProperty(card, true);
            settings.setTextDefectsDetailOpen(true);
            settings.setTextOverflow(0);
            settings.setMergeBatchNamingMode(0);
        }
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
        ASSERT_TRUE(panel);
    }

    svgConverter &converter() const { return *context->converter(); }
    QString currentView() const { return evaluate(QStringLiteral("mainViews.currentView")).toString(); }

    QQuickItem *item(const QString &name, QObject *within = nullptr) const
    {
        return qobject_cast<QQuickItem *>(findNamed(within ? within : panel, name));
    }

    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    void click(const QString &name, QObject *within = nullptr)
    {
        QQuickItem *target = item(name, within);
        ASSERT_TRUE(target) << name.toStdString();
        ensureVisible(target);
        click(target);
    }

    // Clicks a part of one of the panel's rows, scrolled into view first.
    void clickInside(const QString &rowName, const QString &partName)
    {
        QQuickItem *row = item(rowName);
        ASSERT_TRUE(row) << rowName.toStdString();
        QQuickItem *part = item(partName, row);
        ASSERT_TRUE(part) << partName.toStdString();
        ensureVisible(part);
        click(part);
    }

    // A number field of the panel, typed into and confirmed with Return. The
    // window takes the keyboard first: on a shared display another test's
    // window may hold it, and the typing would then go nowhere.
    void type(const QString &spinName, const QString &text)
    {
        ASSERT_NO_FATAL_FAILURE(activate(window));
        ASSERT_NO_FATAL_FAILURE(clickInside(spinName, QStringLiteral("spinBoxField")));
        QQuickItem *field = item(QStringLiteral("spinBoxField"), item(spinName));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 15000))
            << spinName.toStdString();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }

    // Scrolls the card list so that the item is on screen.
    void ensureVisible(QQuickItem *target)
    {
        auto *cards = item(QStringLiteral("textCards"));
        ASSERT_TRUE(cards);
        if (!cards->isAncestorOf(target))
            return;
        QObject *flickable = cards->property("contentItem").value<QObject *>();
        ASSERT_TRUE(flickable);
        const QPointF inCards = target->mapToItem(cards, QPointF(0, 0));
        if (inCards.y() < 0 || inCards.y() + target->height() > cards->height()) {
            const double y = flickable->property("contentY").toDouble() + inCards.y() - 20;
            flickable->setProperty("contentY", std::max(0.0, y));
        }
    }

    void toggle(const QString &settingName) { clickInside(settingName, QStringLiteral("switch")); }

    // Opens a drop-down list and picks the entry below the current one.
    void pickNext(QQuickItem *box)
    {
        ASSERT_TRUE(box);
        ASSERT_NO_FATAL_FAILURE(activate(window));
        ensureVisible(box);
        click(box);
        QObject *popup = box->property("popup").value<QObject *>();
        // On a loaded machine a click can land while the window still
        // settles, and the list never shows: it is clicked once more.
        if (!QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 5000))
            click(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 15000));
        // The list may take the keyboard a moment after it shows: a Down
        // pressed before then goes nowhere, and Return would pick the entry
        // already chosen. Down is pressed until the next entry is lit.
        const int next = box->property("currentIndex").toInt() + 1;
        const auto lit = [&] { return box->property("highlightedIndex").toInt(); };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (lit() < next)
                    QTest::keyClick(window, Qt::Key_Down);
                return lit() == next;
            },
            15000))
            << box->objectName().toStdString();
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 15000));
    }

    void openText()
    {
        letterPath = folder.filePath(QStringLiteral("letter.txt"));
        rv::test::writeFileBytes(letterPath, kLetter);
        csvPath = folder.filePath(QStringLiteral("people.csv"));
        rv::test::writeFileBytes(csvPath, kPeople);
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(letterPath));
        ASSERT_TRUE(opened.wait(30000) || opened.count() > 0) << "the text document did not open";
    }

    QTemporaryDir folder;
    QString letterPath;
    QString csvPath;
    QQuickItem *panel = nullptr;
};

// A text document opens on the Text view; a drawing on Prepare, and so does
// a text document once the user turned the switch off.
TEST_F(TextPanelProgramTest, ATextDocumentOpensOnTheTextView)
{
    ASSERT_NO_FATAL_FAILURE(openText());
    EXPECT_TRUE(converter().isTextDocument());
    EXPECT_EQ(currentView(), QStringLiteral("text"));

    evaluate(QStringLiteral("mainViews.showView('prepare')"));
    converter().settings()->setAutoSwitchToTextTabOnOpen(false);
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    evaluate(QStringLiteral("openDocument('%1', false)").arg(letterPath));
    ASSERT_TRUE(opened.wait(30000));
    EXPECT_EQ(currentView(), QStringLiteral("prepare"));
}

// Each control is changed as a user changes it, and the settings store,
// read afresh once the window is gone, holds what was chosen.
TEST_F(TextPanelProgramTest, ControlsReachTheSettingsStore)
{
    ASSERT_NO_FATAL_FAILURE(openText());
    ASSERT_EQ(currentView(), QStringLiteral("text"));
    rv::settings::JSettings &live = *converter().settings();
    const bool rendering = live.textRenderingEnabled();
    const bool defects = live.textDefectsEnabled();

    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("fontSize"), QStringLiteral("31")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("textLetterSpacing"), QStringLiteral("115")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("textWordSpacing"), QStringLiteral("140")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("textDefectsEnabled")));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("textDefectIndent"), QStringLiteral("45")));
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("defectDetails")));
    // The overflow goes through the undoable command.
    ASSERT_NO_FATAL_FAILURE(pickNext(item(QStringLiteral("overflowBox"))));
    EXPECT_EQ(converter().layoutHistory()->undoText(), QStringLiteral("Text overflow"));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("signatureScale"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("textRenderingEnabled")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("textRenderingEnabled")));
    ASSERT_NO_FATAL_FAILURE(click(item(QStringLiteral("cardHeader"), item(QStringLiteral("spacingCard")))));

    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("textTab_merge")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("textStripWhitespace")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("csvPreviewCardOpen")));
    ASSERT_NO_FATAL_FAILURE(toggle(QStringLiteral("textPreviewMerge")));
    ASSERT_NO_FATAL_FAILURE(
        pickNext(item(QStringLiteral("choice"), item(QStringLiteral("mergeBatchNamingMode")))));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("rowEnd"), QStringLiteral("4")));
    const bool strip = live.textStripWhitespace();
    const bool previewMerge = live.textPreviewMerge();

    root.reset();
    context.reset();
    rv::settings::JSettings stored;
    EXPECT_FLOAT_EQ(stored.textDefaultFontSize(), 31.0f);
    EXPECT_EQ(stored.textLetterSpacing(), 115);
    EXPECT_EQ(stored.textWordSpacing(), 140);
    EXPECT_EQ(stored.textDefectsEnabled(), !defects);
    EXPECT_EQ(stored.textDefectIndent(), 45);
    EXPECT_FLOAT_EQ(stored.signatureScale(), 2.5f);
    EXPECT_EQ(stored.textRenderingEnabled(), rendering);
    EXPECT_FALSE(stored.cardTextSpacingOpen());
    EXPECT_EQ(stored.textPanelCurrentTab(), QStringLiteral("merge"));
    EXPECT_EQ(stored.textStripWhitespace(), strip);
    EXPECT_TRUE(stored.csvPreviewCardOpen());
    EXPECT_EQ(stored.textDataRowEnd(), 4);
    EXPECT_FALSE(stored.textDefectsDetailOpen());
    EXPECT_EQ(stored.textOverflow(), 1);
    EXPECT_EQ(stored.textPreviewMerge(), previewMerge);
    EXPECT_EQ(stored.mergeBatchNamingMode(), 1);
}

// Merge on with rows 1 to 3 of a four-row CSV: one page per row.
TEST_F(TextPanelProgramTest, MergeRowsOneToThreeMakeThreePages)
{
    ASSERT_NO_FATAL_FAILURE(openText());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("textTab_merge")));
    QMetaObject::invokeMethod(item(QStringLiteral("mergeCard")), "chooseCsv", Q_ARG(QVariant, csvPath));
    ASSERT_TRUE(converter().settings()->textDataMergeEnabled()) << "choosing the file turns the merge on";
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("rowEnd"), QStringLiteral("3")));

    EXPECT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 3; }, 30000))
        << "pages: " << converter().fileCount();
    EXPECT_EQ(converter().mergeDocumentCount(), 3);
    EXPECT_EQ(
        item(QStringLiteral("mergeSummary"))->property("text").toString(), QStringLiteral("3 documents"));
    EXPECT_EQ(item(QStringLiteral("csvFileName"))->property("text").toString(), QStringLiteral("people.csv"));
}

// A signature file the controller refuses is reported with its reason and
// leaves no signature set; a CSV it can't use shows its message in the card.
TEST_F(TextPanelProgramTest, BadFilesShowTheControllersMessage)
{
    ASSERT_NO_FATAL_FAILURE(openText());
    const QString emptySvg = folder.filePath(QStringLiteral("empty.svg"));
    rv::test::writeFileBytes(emptySvg, QByteArray());
    QQuickItem *signature = item(QStringLiteral("signatureCard"));
    QMetaObject::invokeMethod(signature, "chooseSignature", Q_ARG(QVariant, emptySvg));
    auto *dialog = signature->property("rejectedDialog").value<QObject *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    EXPECT_EQ(
        dialog->property("text").toString(), QStringLiteral("Signature file rejected: SVG data is empty"));
    EXPECT_TRUE(converter().settings()->signaturePath().isEmpty());
    QMetaObject::invokeMethod(dialog, "close");

    // One column is not enough for a merge.
    const QString oneColumn = folder.filePath(QStringLiteral("names.csv"));
    rv::test::writeFileBytes(oneColumn, "name\nAnn\nBo\n");
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("textTab_merge")));
    QMetaObject::invokeMethod(item(QStringLiteral("mergeCard")), "chooseCsv", Q_ARG(QVariant, oneColumn));
    QQuickItem *error = item(QStringLiteral("csvError"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 20000));
    EXPECT_EQ(error->property("text").toString(), converter().preflightCsvErrorMessage());
    EXPECT_TRUE(error->property("text").toString().contains(QStringLiteral("column")))
        << error->property("text").toString().toStdString();
    EXPECT_EQ(rv::test::readFileBytes(oneColumn), QByteArray("name\nAnn\nBo\n"));
}

// A CSV the merge can read but not as written says in the card what its
// reading changed, and a clean one says nothing.
TEST_F(TextPanelProgramTest, TheCardTellsWhatReadingTheCsvChanged)
{
    ASSERT_NO_FATAL_FAILURE(openText());
    ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("textTab_merge")));
    struct Case
    {
        const char *file;
        QByteArray bytes;
        QString note;
    };
    const Case cases[] = {
        {"unclosed.csv", "name,city\nAnn,Oslo\n\"Bo,Rome\nCy,Lima\nDee,Pune\n",
            QStringLiteral("A quote opened in row 2 is never closed: rows 2 to 4 were read as one row.")},
        {"ragged.csv", "name,city\nAnn\nBo,Rome,Italy\nCy,Lima\n",
            QStringLiteral(
                "Row 1 has 1 of the 2 columns; the missing ones are left blank. Row 2 has 3 columns "
                "where the header has 2; the extra ones are not merged.")},
        {"people.csv", kPeople, QString()},
    };
    // The card's notices are made anew whenever one of them changes: looked up each time.
    const auto noteShown = [&] {
        QQuickItem *note = item(QStringLiteral("csvNote"));
        return note && note->isVisible() ? note->property("text").toString() : QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        rv::test::writeFileBytes(path, c.bytes);
        QMetaObject::invokeMethod(item(QStringLiteral("mergeCard")), "chooseCsv", Q_ARG(QVariant, path));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return item(QStringLiteral("csvFileName"))->property("text").toString()
                    == QLatin1String(c.file)
                    && converter().preflightHasRun() && noteShown() == c.note;
            },
            20000))
            << noteShown().toStdString();
        EXPECT_FALSE(item(QStringLiteral("csvError"))->isVisible());
    }
}

// A CSV handed over as a document asks first; agreeing makes it the merge
// data, the merge on over all its rows, and "Don't show this again" agrees from then on.
TEST_F(TextPanelProgramTest, AnOpenedCsvBecomesTheMergeDataAfterTheQuestion)
{
    csvPath = folder.filePath(QStringLiteral("people.csv"));
    rv::test::writeFileBytes(csvPath, kPeople);
    auto *dialog = findNamed(root.get(), QStringLiteral("csvOpenDialog"));
    ASSERT_TRUE(dialog);

    const QString url = QUrl::fromLocalFile(csvPath).toString();
    evaluate(QStringLiteral("documentDialogs.csvOpenDialog.ask(LocalPath.fromUrl('%1'))").arg(url));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    EXPECT_TRUE(converter().settings()->textCsvFilePath().isEmpty()) << "nothing changes before the answer";
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_TRUE(converter().settings()->textCsvFilePath().isEmpty());

    evaluate(QStringLiteral("documentDialogs.csvOpenDialog.ask(LocalPath.fromUrl('%1'))").arg(url));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    auto *skip = qobject_cast<QQuickItem *>(
        findNamed(dialog->property("contentItem").value<QObject *>(), QStringLiteral("skipConfirmation")));
    ASSERT_TRUE(skip);
    skip->setProperty("checked", true);
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(converter().settings()->textCsvFilePath(), csvPath);
    EXPECT_TRUE(converter().settings()->skipCsvOpenConfirmation());
    EXPECT_EQ(currentView(), QStringLiteral("text"));
    EXPECT_EQ(converter().settings()->textPanelCurrentTab(), QStringLiteral("merge"));
    EXPECT_TRUE(converter().settings()->textDataMergeEnabled()) << "over all the file's rows";
    EXPECT_EQ(converter().settings()->textDataRowEnd(), 4);

    converter().settings()->setTextCsvFilePath(QString());
    evaluate(QStringLiteral("documentDialogs.csvOpenDialog.ask(LocalPath.fromUrl('%1'))").arg(url));
    EXPECT_EQ(converter().settings()->textCsvFilePath(), csvPath);
    EXPECT_FALSE(dialog->property("opened").toBool());
    converter().settings()->setSkipCsvOpenConfirmation(false);
}

}  // namespace
