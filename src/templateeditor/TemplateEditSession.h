#pragma once

// One open edit of the single-page template of one document: a working copy
// of the template, the selection, an undo stack and the box render cache.
// The editor's views read it through its properties and change it only
// through its invokable methods; nothing reaches the document until the
// session is applied. Every change runs one change notification, and all
// changes of one event-loop turn make one render request.

#include "document/TemplateRenderContext.h"
#include "template/TemplateModel.h"
#include "templateeditor/EditCommands.h"
#include "templateeditor/EditedBoxRender.h"
#include "templateeditor/StrokeEditController.h"
#include "templateeditor/StrokeEditSource.h"
#include "templateeditor/TemplateBoxRenderCache.h"
#include "templateeditor/TemplateCsvColumnsSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace rv::templateeditor {

class TemplateEditHost;

class TemplateEditSession : public QObject, public StrokeEditSource
{
    Q_OBJECT
    Q_PROPERTY(QString docId READ docId CONSTANT)
    Q_PROPERTY(int fileIndex READ fileIndex CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(double pageWidthMm READ pageWidthMm NOTIFY pageChanged)
    Q_PROPERTY(double pageHeightMm READ pageHeightMm NOTIFY pageChanged)
    Q_PROPERTY(QRectF marginRectMm READ marginRectMm NOTIFY pageChanged)
    Q_PROPERTY(bool canAddDefaultTextBox READ canAddDefaultTextBox NOTIFY pageChanged)
    Q_PROPERTY(bool pageEditable READ pageEditable CONSTANT)
    Q_PROPERTY(bool pageMatchesPaper READ pageMatchesPaper NOTIFY pageChanged)
    Q_PROPERTY(QString sourceKind READ sourceKind CONSTANT)
    Q_PROPERTY(bool hasBackground READ hasBackground CONSTANT)
    Q_PROPERTY(int unliftableTextCount READ unliftableTextCount CONSTANT)
    Q_PROPERTY(QStringList itemIds READ itemIds NOTIFY itemsChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(int selectedTextBoxCount READ selectedTextBoxCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedKind READ selectedKind NOTIFY selectionChanged)
    Q_PROPERTY(QRectF selectedRectMm READ selectedRectMm NOTIFY selectionChanged)
    Q_PROPERTY(QString editingBoxId READ editingBoxId NOTIFY editingChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStateChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStateChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoStateChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY undoStateChanged)
    Q_PROPERTY(qulonglong revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool hasUnappliedChanges READ hasUnappliedChanges NOTIFY hasUnappliedChangesChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool rowPreviewAvailable READ rowPreviewAvailable NOTIFY rowPreviewAvailableChanged)
    Q_PROPERTY(int previewRow READ previewRow WRITE setPreviewRow NOTIFY previewRowChanged)
    Q_PROPERTY(QStringList toolsetPenColors READ toolsetPenColors NOTIFY toolsetPenColorsChanged)
    Q_PROPERTY(int alignReference READ alignReference WRITE setAlignReference NOTIFY alignReferenceChanged)
    Q_PROPERTY(bool canAlign READ canAlign NOTIFY alignAvailabilityChanged)
    Q_PROPERTY(bool canDistribute READ canDistribute NOTIFY alignAvailabilityChanged)
    Q_PROPERTY(int pageOrientation READ pageOrientation NOTIFY pageChanged)
    Q_PROPERTY(bool canSwapPageOrientation READ canSwapPageOrientation NOTIFY pageChanged)
    Q_PROPERTY(QVariantList fieldEntries READ fieldEntries NOTIFY fieldsChanged)
    Q_PROPERTY(QString fieldsState READ fieldsState NOTIFY fieldsChanged)
    Q_PROPERTY(QString fieldsMessage READ fieldsMessage NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList editTokens READ editTokens NOTIFY editTokensChanged)
    Q_PROPERTY(StrokeEditController *strokeEdit READ strokeEdit NOTIFY editingChanged)

public:
    enum Anchor { AnchorTopLeft = 0, AnchorTopRight = 1, AnchorBottomLeft = 2, AnchorBottomRight = 3 };
    Q_ENUM(Anchor)
    enum Alignment { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    Q_ENUM(Alignment)
    enum Overflow { OverflowShrink = 0, OverflowAllow = 1 };
    Q_ENUM(Overflow)
    enum AlignEdge { Left = 0, HCenter = 1, Right = 2, Top = 3, VCenter = 4, Bottom = 5 };
    Q_ENUM(AlignEdge)
    enum Axis { Horizontal = 0, Vertical = 1 };
    Q_ENUM(Axis)
    enum AlignReference { AlignToSelection = 0, AlignToMargins = 1, AlignToPage = 2 };
    Q_ENUM(AlignReference)
    enum PageOrientation { PagePortrait = 0, PageLandscape = 1, PageSquare = 2 };
    Q_ENUM(PageOrientation)

    // What the template was made from.
    struct Source
    {
        int unliftableTextCount = 0;
        // 1 SVG document, 2 text document, else a blank template.
        int kindCode = 0;
    };

    struct IdRect
    {
        std::string id;
        tmpl::RectMm rect;
    };

    TemplateEditSession(TemplateEditHost &host, int fileIndex, tmpl::TemplateModel model, Source source,
        QObject *parent = nullptr);
    ~TemplateEditSession() override;

    QString docId() const { return m_docId; }
    int fileIndex() const { return m_fileIndex; }
    bool isOpen() const { return m_isOpen; }
    double pageWidthMm() const { return m_model.page.widthMm; }
    double pageHeightMm() const { return m_model.page.heightMm; }
    QRectF marginRectMm() const;
    bool canAddDefaultTextBox() const;
    bool pageEditable() const { return true; }
    bool pageMatchesPaper() const;
    QString sourceKind() const;
    bool hasBackground() const { return m_hasBackground; }
    int unliftableTextCount() const { return m_source.unliftableTextCount; }
    QStringList itemIds() const;
    QStringList selectedIds() const { return m_selection; }
    int selectionCount() const { return static_cast<int>(m_selection.size()); }
    int selectedTextBoxCount() const;
    QString selectedId() const;
    QString selectedKind() const;
    QRectF selectedRectMm() const;
    QString editingBoxId() const { return m_editingBoxId; }
    bool canUndo() const { return m_undoStack.canUndo(); }
    bool canRedo() const { return m_undoStack.canRedo(); }
    QString undoText() const { return m_undoStack.undoText(); }
    QString redoText() const { return m_undoStack.redoText(); }
    qulonglong revision() const { return m_model.revision; }
    bool hasUnappliedChanges() const { return m_hasUnappliedChanges; }
    QString lastError() const { return m_lastError; }
    bool rowPreviewAvailable() const;
    int previewRow() const { return m_previewRow; }
    void setPreviewRow(int row);
    QStringList toolsetPenColors() const { return m_toolsetPenColors; }
    int alignReference() const { return m_alignReference; }
    void setAlignReference(int reference);
    bool canAlign() const;
    bool canDistribute() const;
    int pageOrientation() const;
    bool canSwapPageOrientation() const;
    QVariantList fieldEntries() const { return m_fieldEntries; }
    QString fieldsState() const;
    QString fieldsMessage() const;
    QVariantList editTokens() const { return m_editTokens; }
    // The pass's stroke edit controller; null outside a text edit.
    StrokeEditController *strokeEdit() const { return m_strokeEdit; }

    // Queries
    Q_INVOKABLE QString itemKind(const QString &id) const;
    Q_INVOKABLE QRectF itemRectMm(const QString &id) const;
    Q_INVOKABLE QVariantMap itemProperties(const QString &id) const;
    Q_INVOKABLE QString itemAt(double xMm, double yMm) const;
    Q_INVOKABLE QVariantMap selectionProperties() const;
    Q_INVOKABLE QVariantMap renderStatus(const QString &itemId) const;

    // Selection
    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void toggleSelected(const QString &id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void selectInRect(const QRectF &rectMm, bool additive);

    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();

    // Item and page edits
    Q_INVOKABLE QString addTextBox(const QRectF &rectMm);
    Q_INVOKABLE QString addTextBoxAt(double xMm, double yMm);
    Q_INVOKABLE QString addDefaultTextBox();
    Q_INVOKABLE bool moveItem(const QString &id, double xMm, double yMm);
    Q_INVOKABLE bool nudgeSelected(double dxMm, double dyMm);
    Q_INVOKABLE bool moveSelectedTo(double dxMm, double dyMm);
    Q_INVOKABLE bool setSelectedX(double xMm);
    Q_INVOKABLE bool setSelectedY(double yMm);
    Q_INVOKABLE bool resizeItem(const QString &id, const QRectF &rectMm, int anchor);
    Q_INVOKABLE bool setSelectedW(double wMm);
    Q_INVOKABLE bool setSelectedH(double hMm);
    Q_INVOKABLE bool deleteItem(const QString &id);
    Q_INVOKABLE bool deleteSelected();
    Q_INVOKABLE bool setPageSize(double widthMm, double heightMm);
    Q_INVOKABLE bool swapPageOrientation();

    // Box properties and rotation
    Q_INVOKABLE bool setBoxFontFamily(const QString &id, const QString &family);
    Q_INVOKABLE bool setBoxFontSize(const QString &id, double pt);
    Q_INVOKABLE bool setBoxAlignment(const QString &id, int alignment);
    Q_INVOKABLE bool setBoxOverflow(const QString &id, int overflow);
    Q_INVOKABLE bool setPenColor(const QString &id, const QString &color);
    Q_INVOKABLE bool setSelectedFontFamily(const QString &family);
    Q_INVOKABLE bool setSelectedFontSize(double pt);
    Q_INVOKABLE bool setSelectedAlignment(int alignment);
    Q_INVOKABLE bool setSelectedOverflow(int overflow);
    Q_INVOKABLE bool setSelectedPenColor(const QString &color);
    Q_INVOKABLE bool rotateObject(const QString &id, int quarterTurnsDelta);
    Q_INVOKABLE bool rotateItem(const QString &id, int quarterTurnsDelta);
    Q_INVOKABLE bool setObjectOnePen(const QString &id, bool enabled, const QString &color);
    Q_INVOKABLE bool rotateSelected(int dir);

    // Align and distribute
    Q_INVOKABLE bool alignSelected(int edge, int reference);
    Q_INVOKABLE bool alignSelected(int edge);
    Q_INVOKABLE bool distributeSelected(int axis, int reference);
    Q_INVOKABLE bool distributeSelected(int axis);

    // Gestures: a drag writes the model live and becomes one step when it ends.
    Q_INVOKABLE void beginGesture(const QString &label);
    Q_INVOKABLE void endGesture();
    Q_INVOKABLE void cancelGesture();

    // Text edit mode: one pass types into one box through a TextEdit's
    // document and ends as one "Edit Text" step. Positions are character
    // positions in the edit document.
    Q_INVOKABLE bool beginTextEdit(const QString &boxId, QQuickTextDocument *document, double pxPerPt);
    Q_INVOKABLE void setTextEditScale(double pxPerPt);
    Q_INVOKABLE QVariantMap textFormatForRange(int start, int end) const;
    Q_INVOKABLE bool setFontForRange(int start, int end, const QString &family);
    Q_INVOKABLE bool setSizeForRange(int start, int end, double pt);
    Q_INVOKABLE bool setAlignmentForRange(int start, int end, int alignment);
    Q_INVOKABLE void refreshEditingPreview();
    Q_INVOKABLE bool endTextEdit();
    Q_INVOKABLE void commitComposition();

    // Hands the template to the document; false with lastError on refusal.
    Q_INVOKABLE bool apply();
    // Writes the template as it stands, typing included, without ending a text edit.
    Q_INVOKABLE bool saveTemplateSnapshot(const QString &pathOrUrl);
    Q_INVOKABLE QString templateSvgFileName() const;

    // Merge fields. The insertions return the caret after the field, or -1
    // when they refuse; positions are those of the edit document.
    Q_INVOKABLE int insertFieldToken(const QString &token, int cursorPos, int anchorPos, bool composing);
    Q_INVOKABLE QVariantMap fieldTokenAt(int cursorPos, int anchorPos) const;
    Q_INVOKABLE QVariantList rangeRects(int start, int end) const;
    Q_INVOKABLE int insertMergeField(const QString &column, const QString &prefix, const QString &suffix,
        int cursorPos, int anchorPos, bool composing);

    // Leaving without applying; both behave the same.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void close();

    // For the other parts of the editor.
    edit::Notifier notifier();
    void notifyModelChanged(const QList<QString> &changedIds, const QList<QString> &idsToSelect);
    void scheduleRender();
    void invalidateRenders();
    tmpl::TemplateModel renderModel() const;
    void setSelection(const QStringList &ids);
    TemplateBoxRenderCache &renderCache() override { return m_renderCache; }
    QSizeF paperSizeMm() const { return m_paperSize; }
    const document::TemplateRenderContext &renderContext() const { return m_renderContext; }
    const tmpl::TemplateModel &model() const { return m_model; }
    const std::vector<IdRect> &gestureStartRects() const { return m_gestureStartRects; }

    // Text edit mode, for the other parts of the editor.
    QObject *sourceLifetime() override { return this; }
    void flushPendingEdit() override;
    // Ends an open pass; whether one was open.
    bool finishTextEdit();
    // The box as the edit shows it: the live paragraphs for the box in edit.
    std::optional<tmpl::TextBox> textBoxForEdit(const QString &id) const override;
    StrokeEditRequest strokeEditRequest(quint64 serial, const QString &boxId, quint64 documentRevision,
        quint64 preeditRevision) const override;
    // The rest of a stroke edit request from the live pass; false without one.
    bool fillStrokeEditState(StrokeEditRequest &request) const override;
    // The clock every pass's controller times its renders with; empty for the real one.
    void setRenderClock(StrokeEditController::Clock clock);

    // The edit document's text from start to end; empty outside a text edit.
    QString plainTextRange(int start, int end) const;
    // Rebuilds editTokens from the edit document.
    void refreshEditTokens();

    static const tmpl::TextBox *findTextBox(const tmpl::TemplateModel &model, const std::string &id);
    static const tmpl::SvgObject *findSvgObject(const tmpl::TemplateModel &model, const std::string &id);

public slots:
    void onHostRenderContextChanged();
    void onHostToolsetChanged();
    void onHostPaperChanged();
    void onHostCsvColumnsChanged();

signals:
    void openChanged();
    void pageChanged();
    void itemsChanged();
    void itemChanged(const QString &id);
    void selectionChanged();
    void editingChanged();
    void undoStateChanged();
    void revisionChanged();
    void hasUnappliedChangesChanged();
    void lastErrorChanged();
    void rowPreviewAvailableChanged();
    void previewRowChanged();
    void renderStatusChanged(const QString &itemId);
    void applied();
    void closed();
    void toolsetPenColorsChanged();
    void alignReferenceChanged();
    void alignAvailabilityChanged();
    void fieldsChanged();
    void editTokensChanged();

private slots:
    void onEditDocumentContentsChange(int position, int charsRemoved, int charsAdded);

private:
    using Mutator = std::function<bool(edit::Item &)>;
    using BoxMutator = std::function<bool(tmpl::TextBox &)>;

    // Edit building blocks.
    bool mutateItem(const QString &label, const QString &id, const Mutator &mutator, bool refuseWhileEditing);
    bool applyRect(const QString &label, const QString &id, const tmpl::RectMm &rect);
    bool applyRects(const QString &label, const std::vector<IdRect> &entries);
    bool mutateSelectedTextBoxes(const QString &label, const BoxMutator &mutator);
    // One step for every selected item, but the box in text edit, that the mutator changes.
    bool pushSelectedChanges(const QString &label, const Mutator &mutator);
    void pushItemChange(
        const QString &label, std::vector<edit::ItemEntry> before, std::vector<edit::ItemEntry> after);

    // Gesture members.
    void recordGestureItem(const std::string &id);
    bool endGestureIfOpen();
    std::vector<IdRect> selectionStartRects() const;

    bool setSelectedAxis(bool vertical, double value);
    bool setSelectedSide(bool height, double value);
    bool moveByClampedStep(const QString &label, const std::vector<IdRect> &from, double dx, double dy);
    void leave();
    void setLastError(const QString &text);
    // A box in edit whose document still exists.
    bool editingText() const;
    // Puts text over the range at the caret, never inside a field.
    int insertAtCaret(const QString &text, int cursorPos, int anchorPos);
    void runRender();
    QStringList filteredPenColors() const;
    void teardownTextEdit();
    // Takes the pass's controller out, stops it and deletes it later.
    void releaseStrokeEdit();
    // The range clamped into the edit document, lower end first.
    std::pair<int, int> clampedRange(int start, int end) const;
    std::vector<tmpl::Paragraph> documentParagraphs() const;
    bool isEditing(const QString &id) const { return !m_editingBoxId.isEmpty() && id == m_editingBoxId; }

    TemplateEditHost &m_host;
    int m_fileIndex;
    QString m_docId;
    tmpl::TemplateModel m_model;
    std::optional<tmpl::Background> m_background;
    bool m_hasBackground = false;
    tmpl::TemplateModel m_baseline;
    Source m_source;
    quint64 m_documentGeneration = 0;
    std::optional<quint64> m_appliedRevision;
    QUndoStack m_undoStack;
    QStringList m_selection;
    int m_alignReference = AlignToSelection;
    int m_previewRow = 0;
    QString m_lastError;
    bool m_hasUnappliedChanges = false;
    bool m_isOpen = true;
    document::TemplateRenderContext m_renderContext;
    TemplateBoxRenderCache m_renderCache;
    QString m_editingBoxId;
    quint64 m_renderCounter = 0;
    QStringList m_itemIdCache;
    tmpl::Page m_lastNotifiedPage;
    QSizeF m_paperSize {-1.0, -1.0};
    QStringList m_toolsetPenColors;

    bool m_gestureOpen = false;
    QString m_gestureLabel;
    std::vector<edit::ItemEntry> m_gestureBefore;
    std::optional<tmpl::Page> m_gesturePage;
    std::vector<IdRect> m_gestureStartRects;

    // Text edit pass.
    QPointer<QTextDocument> m_editDocument;
    QPointer<QObject> m_documentOwner;
    double m_layoutScale = 1.0;
    tmpl::Span m_baseSpan {std::string(), std::string(), 12.0};
    std::vector<tmpl::Paragraph> m_liveParagraphs;
    std::optional<std::vector<tmpl::Paragraph>> m_editingPreview;
    bool m_repairPending = false;
    int m_repairStart = 0;
    int m_repairEnd = 0;
    std::optional<tmpl::Paragraph> m_firstParagraphSnapshot;
    bool m_repairGuard = false;
    QMetaObject::Connection m_contentsConnection;
    quint64 m_editPassCounter = 0;
    bool m_lastEndResult = false;
    bool m_compositionGuard = false;
    QPointer<StrokeEditController> m_strokeEdit;
    StrokeEditController::Clock m_renderClock;

    // Merge fields.
    CsvColumnsState m_csvColumns;
    bool m_mergeOn = false;
    QVariantList m_fieldEntries;
    QVariantList m_editTokens;
    // Set while the edit document reports a change: its layout is not settled.
    bool m_insideContentsChange = false;

    bool m_renderPending = false;
    bool m_applying = false;
    bool m_contextRefreshDeferred = false;
};

}  // namespace rv::templateeditor
