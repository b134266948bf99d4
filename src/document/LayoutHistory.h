#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

#include "document/LayoutState.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// Undo and redo of layout changes. Stores pairs of captured layout states
// (before, after) with a field mask, not commands: undoing hands the older
// state back to the owner. Page steps (placement) belong to the page they were
// made on and are visible only while it is active; document steps (paper and
// margins) are visible from every page. GUI thread only.
class LayoutHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY stateChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY stateChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY stateChanged)

public:
    static constexpr int MaxStepsPerScope = 50;

    struct Step
    {
        bool global = false;  // changed a document field
        std::int32_t contextId = -1;
        LayoutState before;
        LayoutState after;
        std::uint32_t mask = 0;
        QString label;
        bool applied = true;  // done (can be undone) rather than undone (can be redone)
    };

    // Wraps one change in a gesture. Ends it only if no other gesture began
    // since, so a scope whose gesture was abandoned never closes a later one.
    class GestureScope
    {
    public:
        GestureScope(LayoutHistory *history, const QString &label);
        ~GestureScope();
        GestureScope(const GestureScope &) = delete;
        GestureScope &operator=(const GestureScope &) = delete;

    private:
        QPointer<LayoutHistory> m_history;
        std::uint64_t m_serial = 0;
    };

    explicit LayoutHistory(ILayoutState *state, QObject *parent = nullptr);
    ~LayoutHistory() override;

    bool canUndo() const { return undoTarget() >= 0; }
    bool canRedo() const { return redoTarget() >= 0; }
    QString undoText() const;
    QString redoText() const;

    // Forget the page steps of every page (the page list was rebuilt); document steps stay.
    void dropAllPageSteps();
    // Forget the page steps of the listed pages (they were replaced or made again).
    void dropPageSteps(const QSet<int> &contextIds);
    std::uint64_t gestureSerial() const { return m_gestureSerial; }

    // Inspection.
    int pageStepCount(int contextId, bool appliedOnly = false) const;
    int activePageStepCount(bool appliedOnly = false) const
    {
        return pageStepCount(m_activeContext, appliedOnly);
    }
    int contextsWithPageSteps() const;
    int globalStepCount(bool appliedOnly = false) const;

    // Paper and margin changes made straight to the settings become document
    // changes of the history. Connecting twice connects once.
    void watchDocumentFields(rv::settings::JSettings *settings);

signals:
    void stateChanged();

public slots:
    void activeContextChanged();
    void documentFieldChanged();

public:
    Q_INVOKABLE void recordChange(const QString &label);
    Q_INVOKABLE void beginGesture(const QString &label);
    Q_INVOKABLE void endGesture();
    Q_INVOKABLE void resyncBaseline();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void clearActive();
    Q_INVOKABLE void clearAll();

private:
    bool visible(const Step &step) const { return step.global || step.contextId == m_activeContext; }
    int undoTarget() const;
    int redoTarget() const;
    void adoptActivePage();
    void rebase();
    void guardedApply(const LayoutState &state, std::uint32_t mask);
    void commit(const LayoutState &before, const LayoutState &after, const QString &label);
    void trimScope(bool global, std::int32_t contextId);
    bool abandonGesture();
    void dropPageStepsWhere(bool allPages);
    void runPendingRequests();
    void scheduleRebase();
    void deferredRebase();
    void undoOrRedo(bool isUndo);

    ILayoutState *m_state = nullptr;
    std::vector<Step> m_steps;
    std::int32_t m_activeContext = -1;
    LayoutState m_baseline;
    int m_gestureDepth = 0;
    std::uint64_t m_gestureSerial = 0;
    bool m_gestureTainted = false;
    QString m_gestureLabel;
    LayoutState m_gestureStart;
    bool m_applying = false;
    bool m_pendingClearAll = false;
    bool m_pendingDropAllPages = false;
    bool m_pendingClearActive = false;
    QSet<int> m_pendingDropContexts;
    bool m_rebaseScheduled = false;
};

}  // namespace rv::document
