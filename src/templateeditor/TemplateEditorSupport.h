#pragma once

// The small services the editor's QML needs beside the session: fonts,
// paper presets and page labels, the window title, the status strip's lines,
// the first-step hint, boxes whose text doesn't fit, the pens offered, and
// the remembered "Align to" choice and window geometry. It edits nothing;
// every answer is computed when asked.

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QAbstractItemModel;
class QWindow;
namespace rv::document {
class svgConverter;
}  // namespace rv::document
namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::templateeditor {

class TemplateEditSession;

class TemplateEditorSupport : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("templateeditor/TemplateEditSession.h")
    Q_MOC_INCLUDE(<QWindow>)
    Q_PROPERTY(int alignReference READ alignReference WRITE setAlignReference NOTIFY alignReferenceChanged)

public:
    // The font source gives the font names and the document facts; the paper
    // model lists the media sizes by the roles "name", "width" and "height" (mm).
    TemplateEditorSupport(
        document::svgConverter *fontSource, QAbstractItemModel *paperModel, QObject *parent = nullptr);
    ~TemplateEditorSupport() override;

    void setSettings(rv::settings::JSettings *settings);

    int alignReference() const;
    void setAlignReference(int reference);

    Q_INVOKABLE QVariantList fontEntries() const;
    Q_INVOKABLE QString displayNameFor(const QString &family) const;
    Q_INVOKABLE QVariantList paperPresets() const;
    Q_INVOKABLE QString formatLength(double mm, bool unitsMm) const;
    Q_INVOKABLE QString formatSize(double wMm, double hMm, bool unitsMm) const;
    Q_INVOKABLE int presetIndexFor(double wMm, double hMm) const;
    Q_INVOKABLE QString pageLabel(TemplateEditSession *session, bool unitsMm) const;
    Q_INVOKABLE QString documentLabel(int fileIndex) const;
    Q_INVOKABLE QStringList overflowingBoxIds(TemplateEditSession *session) const;
    Q_INVOKABLE QVariantList statusLines(TemplateEditSession *session, bool unitsMm = false) const;
    Q_INVOKABLE QStringList usedPenColors(TemplateEditSession *session) const;
    Q_INVOKABLE QString nextStep(TemplateEditSession *session) const;
    Q_INVOKABLE QRect restoredEditorGeometry(QWindow *window, const QSize &minSize) const;
    Q_INVOKABLE void saveEditorGeometry(const QRect &normalGeometry);

    // The same placement from the screens' available rectangles directly.
    QRect restoredEditorGeometry(const QList<QRect> &screens, int preferredIndex,
        const QMargins &frameMargins, const QSize &minSize) const;

    // The table's fonts, then each reported name that is neither a table name
    // nor listed already.
    static QVariantList fontEntriesFor(const QStringList &reportedNames);

signals:
    void fontsChanged();
    void alignReferenceChanged();

private:
    QString mergeFieldProblem(TemplateEditSession &session) const;
    QRect savedGeometry() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace rv::templateeditor
