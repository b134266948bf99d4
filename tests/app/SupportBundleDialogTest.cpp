// Help > Save Support Bundle... in the main window of a user who has no
// download folder: the dialog opens on a folder that exists, lists that
// folder through its filter, and its Save button writes the bundle there.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QUrl>

#include "MainWindowFixture.h"
#include "document/ZipArchiveReader.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

// The first item below the object, in the order findNamed walks, that is a
// button with that text.
QQuickItem *buttonWithText(QObject *object, const QString &text)
{
    if (!object)
        return nullptr;
    QObjectList below = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            below.append(child);
    }
    for (QObject *child : std::as_const(below)) {
        auto *item = qobject_cast<QQuickItem *>(child);
        if (item && item->inherits("QQuickAbstractButton") && item->property("text").toString() == text
            && item->isVisible())
            return item;
        if (QQuickItem *found = buttonWithText(child, text))
            return found;
    }
    return nullptr;
}

// The names the dialog's list shows, once its folder has been read.
QStringList listedNames(QObject *list)
{
    QObject *model = list->property("model").value<QObject *>();
    if (!model)
        return {};
    QStringList names;
    const int count = model->property("count").toInt();
    for (int row = 0; row < count; ++row) {
        QVariant name;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariant, name), Q_ARG(int, row),
            Q_ARG(QString, QStringLiteral("fileName")));
        names.append(name.toString());
    }
    return names;
}

class SupportBundleDialogTest : public MainWindowFixture
{
protected:
    // Where the window's popups live; far smaller a tree than the whole window.
    QQuickItem *overlay() const
    {
        for (QQuickItem *child : window->contentItem()->childItems()) {
            if (child->inherits("QQuickOverlay"))
                return child;
        }
        return nullptr;
    }
};

TEST_F(SupportBundleDialogTest, WithoutDownloadsTheBundleIsSavedInTheFolderTheDialogLists)
{
    const QString home = QDir::homePath();
    ASSERT_FALSE(QFileInfo::exists(home + QStringLiteral("/Downloads")));
    rv::test::writeFileBytes(home + QStringLiteral("/last-week.zip"), "PK");
    rv::test::writeFileBytes(home + QStringLiteral("/app-1.log"), "not a bundle");
    ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    QObject *dialog = root->findChild<QObject *>(QStringLiteral("supportBundleDialog"));
    ASSERT_TRUE(dialog);

    // The shortcut works only while the window has the keyboard, which
    // another test's window may take between the activation and the press:
    // a press that opened nothing is made again.
    const QDeadlineTimer deadline(15000);
    do {
        ASSERT_NO_FATAL_FAILURE(activate(window));
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    } while (!QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }, 1000)
        && !deadline.hasExpired());
    ASSERT_TRUE(dialog->property("visible").toBool());

    // The folder the dialog names is the one its list shows, through *.zip.
    const QUrl homeUrl = QUrl::fromLocalFile(home);
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), homeUrl);
    QObject *list = findNamed(overlay(), QStringLiteral("fileDialogListView"));
    ASSERT_TRUE(list);
    QObject *model = list->property("model").value<QObject *>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->property("folder").toUrl(), homeUrl);
    // The list may show the folder unfiltered for a moment before the filter applies.
    const QStringList zipsOnly {QStringLiteral("last-week.zip")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(list) == zipsOnly; }, 15000))
        << listedNames(list).join(' ').toStdString();

    // The dialog's own Save, beside its list.
    QQuickItem *save = buttonWithText(qobject_cast<QQuickItem *>(list)->parentItem(), QStringLiteral("Save"));
    ASSERT_TRUE(save);
    click(save);
    const QString bundle = home + QStringLiteral("/RivvelVantor-support-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(bundle); }, 15000)) << "no bundle at home";
    QFile file(bundle);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    rv::document::ZipArchiveReader reader(&file);
    ASSERT_TRUE(reader.open()) << "the bundle is a ZIP archive";
    EXPECT_TRUE(reader.fileNames().contains(QStringLiteral("support/manifest.json")));
    // The dialog goes once its closing transition has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 15000))
        << "the dialog stays open after the save";
}

}  // namespace
