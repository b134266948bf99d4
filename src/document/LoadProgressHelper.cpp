/*
 * Turns weighted stages, a fraction within the running stage and a batch position into one
 * progress value with change signals. setStages supplies the weights, beginStage activates the
 * model and setSubProgress moves within the stage; stage text and fraction are ignored while
 * inactive. The overall value is not stored but computed from this state on each read. finish and
 * reset both end the run, but finish drops the stage list while reset keeps it and clears the
 * heading and stage text.
 */
#include "document/LoadProgressHelper.h"

#include <QVariantMap>
#include <QtGlobal>

#include <algorithm>

namespace rv::document {

LoadProgressHelper::LoadProgressHelper(QObject *parent)
    : QObject(parent)
{ }

void LoadProgressHelper::setStages(const QVariantList &stages)
{
    m_stages.clear();
    m_totalWeight = 0;
    for (const QVariant &entry : stages) {
        const QVariantMap map = entry.toMap();
        Stage stage {
            map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("weight"), 1).toInt()};
        m_totalWeight += stage.weight;
        m_stages.append(stage);
    }
    m_currentStage = -1;
    m_subProgress = -1.0;
    emit stagesChanged();
}

void LoadProgressHelper::beginStage(int index, const QString &stageText)
{
    // An empty stage list rejects every index, so setStages has to come first.
    if (index < 0 || index >= stageCount() || m_stagesLocked)
        return;
    const bool wasActive = m_active;
    m_currentStage = index;
    m_subProgress = -1.0;
    m_stageClock.restart();
    m_active = true;
    emit currentStageChanged();
    emit subProgressChanged();
    emit overallProgressChanged();
    emit elapsedStageSecsChanged();
    if (m_stageText != stageText) {
        m_stageText = stageText;
        emit stageTextChanged();
    }
    // Announced last, so a listener reacting to activeChanged already reads the new stage, clock
    // and text.
    if (!wasActive)
        emit activeChanged();
}

void LoadProgressHelper::setStageText(const QString &text)
{
    if (!m_active || m_stageText == text)
        return;
    m_stageText = text;
    emit stageTextChanged();
}

void LoadProgressHelper::setSubProgress(double value)
{
    if (!m_active)
        return;
    value = std::min(value, 1.0);
    if (qFuzzyCompare(value, m_subProgress))
        return;
    m_subProgress = value;
    emit subProgressChanged();
    emit overallProgressChanged();
}

void LoadProgressHelper::setHeading(const QString &heading)
{
    if (m_heading == heading)
        return;
    m_heading = heading;
    emit headingChanged();
}

void LoadProgressHelper::configureBatch(int count)
{
    // One file is no batch: the overall progress is then the plain stage progress.
    if (count <= 1) {
        clearBatch();
        return;
    }
    m_batchIndex = 0;
    m_batchCount = count;
    emit batchIndexChanged();
    emit batchCountChanged();
    emit overallProgressChanged();
    setActive(true);
}

void LoadProgressHelper::setBatchIndex(int index)
{
    if (m_batchIndex == index)
        return;
    m_batchIndex = index;
    emit batchIndexChanged();
    emit overallProgressChanged();
}

void LoadProgressHelper::finish()
{
    m_stages.clear();
    m_totalWeight = 0;
    clearBatch();
    endLoad();
    emit stagesChanged();
    emit activeChanged();
}

void LoadProgressHelper::reset()
{
    // The batch goes first because endLoad emits overallProgressChanged; listeners would otherwise
    // still read the old batch index over its count.
    clearBatch();
    endLoad();
    m_heading.clear();
    m_stageText.clear();
    emit headingChanged();
    emit stageTextChanged();
    emit activeChanged();
}

void LoadProgressHelper::endLoad()
{
    m_stagesLocked = false;
    m_currentStage = -1;
    m_subProgress = -1.0;
    // Changed without a signal here; both callers emit activeChanged as their last step, once the
    // rest is settled.
    m_active = false;
    emit currentStageChanged();
    emit subProgressChanged();
    emit overallProgressChanged();
}

void LoadProgressHelper::clearBatch()
{
    if (m_batchIndex != 0) {
        m_batchIndex = 0;
        m_batchCount = 0;
        emit batchIndexChanged();
        emit batchCountChanged();
    } else if (m_batchCount != 0) {
        m_batchCount = 0;
        emit batchCountChanged();
    }
}

void LoadProgressHelper::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

double LoadProgressHelper::stageProgress() const
{
    if (m_totalWeight <= 0 || m_currentStage < 0)
        return 0.0;
    if (m_currentStage >= stageCount())
        return 1.0;
    int done = 0;
    for (int i = 0; i < m_currentStage; ++i)
        done += m_stages.at(i).weight;
    // An unknown, negative fraction counts as nothing done. Weights 1, 3 and 1 with stage 1 at 0.5
    // give (1 + 1.5) / 5 = 0.5.
    const double current = m_subProgress > 0 ? m_subProgress * m_stages.at(m_currentStage).weight : 0.0;
    return (done + current) / m_totalWeight;
}

double LoadProgressHelper::overallProgress() const
{
    const double stage = stageProgress();
    // Each file takes an equal share: index 2 of 4 with stage progress 0.5 gives (0.5 + 2) / 4 =
    // 0.625.
    return m_batchCount > 0 ? (stage + m_batchIndex) / m_batchCount : stage;
}

double LoadProgressHelper::elapsedStageSecs() const
{
    return m_stageClock.isValid() ? m_stageClock.elapsed() / 1000.0 : 0.0;
}

QVariantList LoadProgressHelper::stages() const
{
    QVariantList list;
    for (const Stage &stage : m_stages)
        list.append(
            QVariantMap {{QStringLiteral("name"), stage.name}, {QStringLiteral("weight"), stage.weight}});
    return list;
}

}  // namespace rv::document
