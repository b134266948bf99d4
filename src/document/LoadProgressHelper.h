#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace rv::document {

// The progress model behind the modal progress dialog: a load is an ordered
// list of weighted stages, optionally run once per file of a batch.
class LoadProgressHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentStage READ currentStage NOTIFY currentStageChanged)
    Q_PROPERTY(double subProgress READ subProgress NOTIFY subProgressChanged)
    Q_PROPERTY(double overallProgress READ overallProgress NOTIFY overallProgressChanged)
    Q_PROPERTY(QString heading READ heading WRITE setHeading NOTIFY headingChanged)
    Q_PROPERTY(QString stageText READ stageText NOTIFY stageTextChanged)
    Q_PROPERTY(double elapsedStageSecs READ elapsedStageSecs NOTIFY elapsedStageSecsChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QVariantList stages READ stages NOTIFY stagesChanged)
    Q_PROPERTY(int batchIndex READ batchIndex NOTIFY batchIndexChanged)
    Q_PROPERTY(int batchCount READ batchCount NOTIFY batchCountChanged)

public:
    struct Stage
    {
        QString name;
        int weight = 1;
    };

    explicit LoadProgressHelper(QObject *parent = nullptr);

    Q_INVOKABLE void finish();
    Q_INVOKABLE void configureBatch(int count);
    Q_INVOKABLE void setBatchIndex(int index);

    // Each entry a map with "name" and "weight".
    void setStages(const QVariantList &stages);
    int stageCount() const { return int(m_stages.size()); }
    void beginStage(int index, const QString &stageText);
    void setStageText(const QString &text);
    // Above 1.0 is stored as 1.0; negative means unknown.
    void setSubProgress(double value);
    void setHeading(const QString &heading);
    // While locked, beginStage is ignored so a short load keeps the dialog closed.
    void lockStages() { m_stagesLocked = true; }
    void unlockStages() { m_stagesLocked = false; }
    bool stagesLocked() const { return m_stagesLocked; }
    // Clears everything but the stage list.
    void reset();

    int currentStage() const { return m_currentStage; }
    double subProgress() const { return m_subProgress; }
    double overallProgress() const;
    QString heading() const { return m_heading; }
    QString stageText() const { return m_stageText; }
    double elapsedStageSecs() const;
    bool active() const { return m_active; }
    QVariantList stages() const;
    int batchIndex() const { return m_batchIndex; }
    int batchCount() const { return m_batchCount; }

signals:
    void currentStageChanged();
    void subProgressChanged();
    void overallProgressChanged();
    void headingChanged();
    void stageTextChanged();
    void elapsedStageSecsChanged();
    void activeChanged();
    void stagesChanged();
    void batchIndexChanged();
    void batchCountChanged();

private:
    double stageProgress() const;
    void clearBatch();
    void setActive(bool active);
    // Ends the running stage and announces it; shared by finish and reset.
    void endLoad();

    QList<Stage> m_stages;
    int m_totalWeight = 0;
    int m_currentStage = -1;
    double m_subProgress = -1.0;
    QString m_heading;
    QString m_stageText;
    bool m_active = false;
    bool m_stagesLocked = false;
    QElapsedTimer m_stageClock;
    int m_batchIndex = 0;
    int m_batchCount = 0;
};

}  // namespace rv::document
