/*
 * Checks what RvModalRegistry reports about open modals and how it holds back a load while an
 * editor session is open. Plain QObjects stand in for the dialogs, since the registry needs no
 * more than an object and its kind. The replay tests register an editor, defer loads, unregister
 * the editor and then call processEvents, because the replay is posted and does not run inside
 * unregister. Checks made before that call prove that nothing was sent too early.
 */
#include <QCoreApplication>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/RvModalRegistry.h"

using rv::app::RvModalRegistry;
using Kind = RvModalRegistry::ModalKind;

namespace {

// Gathers a registry and its listeners. The spies count each signal and keep its arguments but
// cannot tell which signal came first, which is what the shared list is for. The registry is
// declared first because the members after it connect to it.
struct Registry
{
    RvModalRegistry registry;
    QSignalSpy changed {&registry, &RvModalRegistry::changed};
    QSignalSpy ready {&registry, &RvModalRegistry::deferredLoadReady};
    QSignalSpy dropped {&registry, &RvModalRegistry::deferredLoadsDropped};
    // Every signal of the registry in the order it came.
    QStringList order;

    Registry()
    {
        QObject::connect(&registry, &RvModalRegistry::changed, [this] { order << "changed"; });
        QObject::connect(&registry, &RvModalRegistry::deferredLoadReady, [this] { order << "ready"; });
        QObject::connect(&registry, &RvModalRegistry::deferredLoadsDropped,
            [this](int count) { order << QStringLiteral("dropped %1").arg(count); });
    }
};

// Needs a registered editor session, or the registry refuses the load and the assertion fails.
// Numbers start at 1, so after n calls the newest load is "/doc<n>.svg". A failed assertion leaves
// this helper only; the calling test goes on.
void defer(RvModalRegistry &registry, int n)
{
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(registry.deferWhileEditing("fileOpen", {QStringLiteral("/doc%1.svg").arg(i)}));
}

}  // namespace

TEST(RvModalRegistry, ReplaysOnlyTheLastDeferredLoadOnALaterTurnAfterTheEditorCloses)
{
    for (const int loads : {2, 3}) {
        SCOPED_TRACE(loads);
        Registry r;
        QObject editor;
        r.registry.registerModal(&editor, Kind::EditorSession);
        defer(r.registry, loads);
        // Each new load takes the place of the one before, so the count stays at 1 however many
        // were deferred.
        EXPECT_EQ(r.registry.deferredLoadCount(), 1);

        // Forgets the "changed" that came with the registration.
        r.order.clear();
        r.registry.unregister(&editor);
        EXPECT_EQ(r.order, QStringList {"changed"}) << "the replay must wait for a later turn";

        QCoreApplication::processEvents();
        // With 3 loads this is "changed", "dropped 2", "ready": the notice about the lost loads
        // comes before the replay, and the replay itself announces no further change.
        EXPECT_EQ(r.order, (QStringList {"changed", QStringLiteral("dropped %1").arg(loads - 1), "ready"}));
        ASSERT_EQ(r.ready.count(), 1);
        EXPECT_EQ(r.ready.at(0).at(0).toString(), "fileOpen");
        EXPECT_EQ(r.ready.at(0).at(1).toList(), QVariantList {QStringLiteral("/doc%1.svg").arg(loads)});
        EXPECT_EQ(r.registry.deferredLoadCount(), 0);
    }
}

TEST(RvModalRegistry, ASingleDeferredLoadReplaysWithoutDropNotice)
{
    Registry r;
    QObject editor;
    r.registry.registerModal(&editor, Kind::EditorSession);
    defer(r.registry, 1);
    r.registry.unregister(&editor);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.ready.count(), 1);
    // Nothing was replaced, so the signal is left out altogether and not sent with a count of 0.
    EXPECT_EQ(r.dropped.count(), 0);
}

TEST(RvModalRegistry, KindQueriesAndBlocking)
{
    RvModalRegistry registry;
    // Declared after the registry and so destroyed before it. The editor and the busy object are
    // still registered then, and the registry has to drop them by itself.
    QObject editor, review, busy;
    registry.registerModal(&editor, Kind::EditorSession);
    EXPECT_TRUE(registry.hasEditorSession());
    EXPECT_FALSE(registry.hasBlocking()) << "an editor session alone does not block";

    registry.registerModal(&review, Kind::UserReview);
    EXPECT_TRUE(registry.hasUserReviewModal());
    EXPECT_TRUE(registry.hasBlocking());
    // Taken out again so that the next hasBlocking can be true through the busy modal alone.
    registry.unregister(&review);

    registry.registerModal(&busy, Kind::SystemBusy);
    EXPECT_TRUE(registry.hasSystemBusyModal());
    EXPECT_TRUE(registry.hasBlocking());
    EXPECT_FALSE(registry.hasUserReviewModal());
}

TEST(RvModalRegistry, ModalKindIsKnownToTheMetaObjectSystem)
{
    // Pins both the names and the numbers: putting a new kind in front of or between these would
    // shift the values and fail here.
    const QMetaEnum kinds = QMetaEnum::fromType<Kind>();
    EXPECT_TRUE(kinds.isScoped());
    EXPECT_STREQ(kinds.valueToKey(0), "UserReview");
    EXPECT_STREQ(kinds.valueToKey(1), "SystemBusy");
    EXPECT_STREQ(kinds.valueToKey(2), "EditorSession");
}

TEST(RvModalRegistry, DeferringWithoutAnEditorSessionStoresNothing)
{
    RvModalRegistry registry;
    QObject review, busy;
    registry.registerModal(&review, Kind::UserReview);
    registry.registerModal(&busy, Kind::SystemBusy);
    // Two modals that block are open, yet the load is refused: only an editor session makes the
    // registry hold one.
    EXPECT_FALSE(registry.deferWhileEditing("drop", {}));
    EXPECT_EQ(registry.deferredLoadCount(), 0);
}

TEST(RvModalRegistry, RemovingAUserReviewNeverReplays)
{
    Registry r;
    QObject editor, review;
    r.registry.registerModal(&editor, Kind::EditorSession);
    r.registry.registerModal(&review, Kind::UserReview);
    defer(r.registry, 1);
    // The editor is still open, so the load must stay pending and not be replayed or lost.
    r.registry.unregister(&review);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.ready.count(), 0);
    EXPECT_EQ(r.registry.deferredLoadCount(), 1);
}

TEST(RvModalRegistry, SuspendedReplayWaitsUntilResumed)
{
    Registry r;
    QObject editor;
    r.registry.registerModal(&editor, Kind::EditorSession);
    defer(r.registry, 1);

    r.changed.clear();
    r.registry.setReplaySuspended(true);
    r.registry.setReplaySuspended(true);
    EXPECT_EQ(r.changed.count(), 1) << "the same value twice announces once";
    EXPECT_TRUE(r.registry.replaySuspended());

    // The editor has gone, but the suspension alone keeps the load, which is neither sent nor
    // dropped.
    r.registry.unregister(&editor);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.ready.count(), 0);
    EXPECT_EQ(r.registry.deferredLoadCount(), 1);

    // Resuming posts the replay as closing the editor does, so the count is still 0 until the next
    // turn.
    r.registry.setReplaySuspended(false);
    EXPECT_EQ(r.ready.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.ready.count(), 1);
}

TEST(RvModalRegistry, EditorBackBeforeThePostedReplayKeepsTheLoadPending)
{
    Registry r;
    QObject editor;
    r.registry.registerModal(&editor, Kind::EditorSession);
    defer(r.registry, 1);
    r.registry.unregister(&editor);
    // The replay is already posted at this point. It has to look again when it runs, find the
    // editor open and leave the load for the next close.
    r.registry.registerModal(&editor, Kind::EditorSession);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.ready.count(), 0);
    EXPECT_EQ(r.registry.deferredLoadCount(), 1);
}

TEST(RvModalRegistry, DestroyedDialogIsRemovedAndSecondRegistrationIgnored)
{
    Registry r;
    auto dialog = std::make_unique<QObject>();
    r.registry.registerModal(dialog.get(), Kind::UserReview);
    // Neither the repeated object nor the null one may announce a change, so the count stays at
    // the 1 of the first registration.
    r.registry.registerModal(dialog.get(), Kind::SystemBusy);
    r.registry.registerModal(nullptr, Kind::UserReview);
    EXPECT_EQ(r.changed.count(), 1);
    EXPECT_FALSE(r.registry.hasSystemBusyModal()) << "the first registration's kind stays";

    // Destroying the object without unregistering it must remove the entry and announce that,
    // which brings the count to 2.
    dialog.reset();
    EXPECT_EQ(r.changed.count(), 2);
    EXPECT_FALSE(r.registry.hasUserReviewModal());

    QObject unknown;
    r.registry.unregister(&unknown);
    EXPECT_EQ(r.changed.count(), 2);
}

// QML binds to the flags; their notify signal is the queue's modal state's.
TEST(RvModalRegistryFlags, NotifyThroughTheModalStateSignal)
{
    const QMetaMethod changed = QMetaMethod::fromSignal(&rv::queue::QueueModalState::changed);
    const QMetaObject &meta = RvModalRegistry::staticMetaObject;
    for (const char *name :
        {"hasUserReviewModal", "hasSystemBusyModal", "hasBlocking", "hasEditorSession", "replaySuspended"}) {
        SCOPED_TRACE(name);
        // An unknown name gives index -1 and with it an invalid property, which the assertion
        // below catches.
        const QMetaProperty property = meta.property(meta.indexOfProperty(name));
        ASSERT_TRUE(property.isValid());
        EXPECT_EQ(property.notifySignal(), changed);
    }
}
