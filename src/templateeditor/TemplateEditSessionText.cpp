// Text edit mode of TemplateEditSession: one pass types into one box through
// the document of a TextEdit, and the pass ends as one "Edit Text" step. The
// model stays untouched while the pass runs.

#include "templateeditor/TemplateEditSession.h"

#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateTextDocument.h"

#include "text/TextEngineExecutor.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace rv::templateeditor {

using tmpl::Paragraph;
using tmpl::Span;
using tmpl::TextBox;

namespace {

constexpr double kSizeTolerancePt = 0.001;
constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;

// The first non-empty span, else the first span; its text is dropped.
std::optional<Span> baseSpanOf(const TextBox &box)
{
    std::optional<Span> first;
    for (const Paragraph &paragraph : box.paragraphs) {
        for (const Span &span : paragraph.spans) {
            if (!first)
                first = span;
            if (!span.text.empty())
                return Span {std::string(), span.fontFamily, span.fontSizePt};
        }
    }
    if (first)
        first->text.clear();
    return first;
}

QString preeditTextOf(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString preedit = block.layout() ? block.layout()->preeditAreaText() : QString();
        if (!preedit.isEmpty())
            return preedit;
    }
    return {};
}

// Family and size over several formats, each flagged once they differ.
struct FormatAccumulator
{
    void take(const QTextCharFormat &format, const Span &base)
    {
        const QString f = textdoc::familyOf(format, base);
        const double s = textdoc::sizeOf(format, base);
        if (!taken) {
            family = f;
            size = s;
            taken = true;
            return;
        }
        familyMixed = familyMixed || f != family;
        sizeMixed = sizeMixed || std::abs(s - size) > kSizeTolerancePt;
    }

    QString family;
    double size = 0.0;
    bool taken = false;
    bool familyMixed = false;
    bool sizeMixed = false;
};

}  // namespace

bool TemplateEditSession::beginTextEdit(const QString &boxId, QQuickTextDocument *document, double pxPerPt)
{
    if (!document || !document->textDocument() || !m_isOpen || !m_editingBoxId.isEmpty())
        return false;
    endGestureIfOpen();
    const TextBox *box = findTextBox(m_model, boxId.toStdString());
    if (!box)
        return false;
    const double scale = textdoc::isPositiveFinite(pxPerPt) ? pxPerPt : 1.0;
    m_baseSpan = baseSpanOf(*box).value_or(m_host.defaultSpan());
    m_baseSpan.text.clear();

    QTextDocument *textDocument = document->textDocument();
    textdoc::loadParagraphs(textDocument, box->paragraphs, m_baseSpan, scale);
    textDocument->documentLayout();
    textDocument->clearUndoRedoStacks();
    m_liveParagraphs = textdoc::normalizeParagraphs(box->paragraphs, m_baseSpan);
    m_editDocument = textDocument;
    m_layoutScale = scale;
    m_repairPending = false;
    disconnect(m_contentsConnection);
    m_contentsConnection = connect(textDocument, &QTextDocument::contentsChange, this,
        &TemplateEditSession::onEditDocumentContentsChange);
    m_editingBoxId = boxId;
    m_documentOwner = nullptr;
    ++m_editPassCounter;
    m_strokeEdit = new StrokeEditController(this, &m_host, boxId, this, scale * kPointsPerInch / kMmPerInch);
    m_strokeEdit->attachDocument(textDocument);
    if (m_renderClock)
        m_strokeEdit->setRenderClockForTest(m_renderClock);
    refreshEditTokens();
    emit editingChanged();
    m_documentOwner = document->parent();
    return true;
}

void TemplateEditSession::setTextEditScale(double pxPerPt)
{
    if (m_editingBoxId.isEmpty() || !m_editDocument || !textdoc::isPositiveFinite(pxPerPt))
        return;
    if (m_strokeEdit)
        m_strokeEdit->setLayoutPxPerMm(pxPerPt * kPointsPerInch / kMmPerInch);
    // Once the user typed, the overlay scales the TextEdit itself.
    if (m_editDocument->isUndoAvailable() || m_editDocument->isRedoAvailable())
        return;
    m_layoutScale = pxPerPt;
    textdoc::rescaleDocument(m_editDocument, pxPerPt);
}

std::pair<int, int> TemplateEditSession::clampedRange(int start, int end) const
{
    const int count = m_editDocument ? m_editDocument->characterCount() : 0;
    const int last = count < 2 ? 0 : count - 1;
    return {std::clamp(std::min(start, end), 0, last), std::clamp(std::max(start, end), 0, last)};
}

std::vector<Paragraph> TemplateEditSession::documentParagraphs() const
{
    return textdoc::normalizeParagraphs(textdoc::readParagraphs(m_editDocument, m_baseSpan), m_baseSpan);
}

void TemplateEditSession::onEditDocumentContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (!m_editDocument)
        return;
    if (charsAdded > 0 && !m_repairGuard) {
        if (!m_repairPending)
            m_firstParagraphSnapshot.reset();
        if (position == 0 && !m_firstParagraphSnapshot && !m_liveParagraphs.empty())
            m_firstParagraphSnapshot = m_liveParagraphs.front();
        if (m_repairPending) {
            const int delta = charsAdded - charsRemoved;
            if (position + charsRemoved <= m_repairStart) {
                m_repairStart += delta;
                m_repairEnd += delta;
            } else if (position < m_repairEnd) {
                m_repairStart = std::min(position, m_repairStart);
                m_repairEnd = std::max(position + charsAdded, m_repairEnd + delta);
            } else {
                m_repairEnd = position + charsAdded;
            }
        } else {
            m_repairStart = position;
            m_repairEnd = position + charsAdded;
            m_repairPending = true;
            QTimer::singleShot(0, this, &TemplateEditSession::flushPendingEdit);
        }
    } else if (charsAdded <= 0 && m_repairPending && !m_repairGuard) {
        if (position + charsRemoved <= m_repairStart) {
            m_repairStart -= charsRemoved;
            m_repairEnd -= charsRemoved;
        } else if (position < m_repairEnd) {
            m_repairStart = std::min(position, m_repairStart);
            m_repairEnd = std::max(m_repairStart, m_repairEnd - charsRemoved);
        }
    }
    m_liveParagraphs = documentParagraphs();
    const bool inside = std::exchange(m_insideContentsChange, true);
    refreshEditTokens();
    m_insideContentsChange = inside;
}

void TemplateEditSession::flushPendingEdit()
{
    if (!m_repairPending)
        return;
    m_repairPending = false;
    if (!m_editDocument || m_editingBoxId.isEmpty())
        return;
    const bool guard = std::exchange(m_repairGuard, true);
    textdoc::repairRange(
        m_editDocument, m_repairStart, m_repairEnd - m_repairStart, m_firstParagraphSnapshot);
    m_repairGuard = guard;
    m_firstParagraphSnapshot.reset();
    m_liveParagraphs = documentParagraphs();
}

QVariantMap TemplateEditSession::textFormatForRange(int start, int end) const
{
    if (m_editingBoxId.isEmpty() || !m_editDocument)
        return {};
    const auto [s, e] = clampedRange(start, end);
    FormatAccumulator formats;
    int alignment = 0;
    if (s == e) {
        QTextCursor cursor(m_editDocument);
        cursor.setPosition(s);
        formats.take(cursor.charFormat(), m_baseSpan);
        alignment = textdoc::fromQtAlignment(cursor.block().blockFormat().alignment());
    } else {
        bool firstBlock = true;
        for (QTextBlock block = m_editDocument->findBlock(s); block.isValid() && block.position() < e;
             block = block.next()) {
            const int blockAlignment = textdoc::fromQtAlignment(block.blockFormat().alignment());
            if (firstBlock)
                alignment = blockAlignment;
            else if (blockAlignment != alignment)
                alignment = -1;
            firstBlock = false;
            bool tookFragment = false;
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.position() < e && fragment.position() + fragment.length() > s) {
                    formats.take(fragment.charFormat(), m_baseSpan);
                    tookFragment = true;
                }
            }
            if (!tookFragment && block.length() <= 1)
                formats.take(block.charFormat(), m_baseSpan);
        }
    }
    return {
        {QStringLiteral("fontFamily"), formats.taken && !formats.familyMixed ? formats.family : QString()},
        {QStringLiteral("fontSizePt"), formats.taken && !formats.sizeMixed ? formats.size : 0.0},
        {QStringLiteral("alignment"), alignment}};
}

bool TemplateEditSession::setFontForRange(int start, int end, const QString &family)
{
    if (m_editingBoxId.isEmpty() || !m_editDocument || family.isEmpty())
        return false;
    const auto [s, e] = clampedRange(start, end);
    if (s == e)
        return false;
    QTextCursor cursor(m_editDocument);
    cursor.setPosition(s);
    cursor.setPosition(e, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setProperty(textdoc::kFamilyProperty, family);
    cursor.mergeCharFormat(format);
    return true;
}

bool TemplateEditSession::setSizeForRange(int start, int end, double pt)
{
    if (!textdoc::isPositiveFinite(pt) || m_editingBoxId.isEmpty() || !m_editDocument)
        return false;
    const auto [s, e] = clampedRange(start, end);
    if (s == e)
        return false;
    QTextCursor cursor(m_editDocument);
    cursor.beginEditBlock();
    cursor.setPosition(s);
    cursor.setPosition(e, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setProperty(textdoc::kSizeProperty, pt);
    format.setProperty(QTextFormat::FontPixelSize, textdoc::pixelSizeFor(pt, m_layoutScale));
    cursor.mergeCharFormat(format);
    // A block's top margin follows its lead size.
    for (QTextBlock block = m_editDocument->findBlock(s); block.isValid() && block.position() <= e;
         block = block.next()) {
        QTextBlockFormat margin;
        margin.setTopMargin(textdoc::topMarginFor(
            textdoc::gapRatioOf(block.blockFormat()), textdoc::leadSizeOf(block, m_baseSpan), m_layoutScale));
        QTextCursor blockCursor(block);
        blockCursor.mergeBlockFormat(margin);
    }
    cursor.endEditBlock();
    return true;
}

bool TemplateEditSession::setAlignmentForRange(int start, int end, int alignment)
{
    if (alignment < 0 || alignment > 2 || m_editingBoxId.isEmpty() || !m_editDocument)
        return false;
    const auto [s, e] = clampedRange(start, end);
    QTextCursor cursor(m_editDocument);
    cursor.beginEditBlock();
    for (QTextBlock block = m_editDocument->findBlock(s); block.isValid() && block.position() <= e;
         block = block.next()) {
        QTextBlockFormat format;
        format.setAlignment(textdoc::toQtAlignment(alignment));
        QTextCursor blockCursor(block);
        blockCursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
    return true;
}

void TemplateEditSession::refreshEditingPreview()
{
    if (m_editingBoxId.isEmpty())
        return;
    flushPendingEdit();
    m_editingPreview = m_editDocument ? documentParagraphs() : m_liveParagraphs;
    invalidateRenders();
}

void TemplateEditSession::commitComposition()
{
    if (m_compositionGuard || m_editingBoxId.isEmpty() || !m_editDocument)
        return;
    if (preeditTextOf(m_editDocument).isEmpty())
        return;
    const bool guard = std::exchange(m_compositionGuard, true);
    const quint64 pass = m_editPassCounter;
    QInputMethod *inputMethod = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::inputMethod()
        : nullptr;
    if (inputMethod) {
        inputMethod->commit();
        QCoreApplication::sendPostedEvents(QGuiApplication::focusObject(), 0);
        if (m_editingBoxId.isEmpty() || pass != m_editPassCounter) {
            m_compositionGuard = guard;
            return;
        }
    }
    const QString preedit = m_editDocument ? preeditTextOf(m_editDocument) : QString();
    if (!preedit.isEmpty()) {
        // No input method committed it: hand the text to the TextEdit as typed.
        if (m_documentOwner) {
            QInputMethodEvent event;
            event.setCommitString(preedit, 0, 0);
            QCoreApplication::sendEvent(m_documentOwner, &event);
        }
        if (inputMethod)
            inputMethod->reset();
    }
    m_compositionGuard = guard;
}

bool TemplateEditSession::endTextEdit()
{
    if (m_editingBoxId.isEmpty())
        return false;
    const quint64 pass = m_editPassCounter;
    commitComposition();
    if (m_editingBoxId.isEmpty() || pass != m_editPassCounter)
        return m_lastEndResult;
    endGestureIfOpen();
    flushPendingEdit();

    const std::vector<Paragraph> paragraphs = m_editDocument ? documentParagraphs() : m_liveParagraphs;
    const QString id = m_editingBoxId;
    if (m_editDocument) {
        disconnect(m_contentsConnection);
        // The TextEdit's own history belongs to the pass.
        m_editDocument->clearUndoRedoStacks();
    }
    m_contentsConnection = {};
    m_editDocument = nullptr;
    m_documentOwner = nullptr;
    m_liveParagraphs.clear();
    m_repairPending = false;
    m_firstParagraphSnapshot.reset();
    m_editingPreview.reset();
    m_editingBoxId.clear();
    releaseStrokeEdit();

    bool pushed = false;
    const std::string key = id.toStdString();
    const auto found = std::find_if(
        m_model.boxes.begin(), m_model.boxes.end(), [&key](const TextBox &box) { return box.id == key; });
    if (found != m_model.boxes.end()
        && !textdoc::paragraphsEquivalent(
            paragraphs, textdoc::normalizeParagraphs(found->paragraphs, m_baseSpan))) {
        const int order = static_cast<int>(found - m_model.boxes.begin());
        TextBox after = *found;
        after.paragraphs = paragraphs;
        pushItemChange(QStringLiteral("Edit Text"), {{key, *found, order}}, {{key, std::move(after), order}});
        pushed = true;
    } else {
        // The cache draws the box itself again.
        invalidateRenders();
    }
    m_lastEndResult = pushed;
    refreshEditTokens();
    emit editingChanged();
    return pushed;
}

bool TemplateEditSession::finishTextEdit()
{
    if (m_editingBoxId.isEmpty())
        return false;
    endTextEdit();
    return true;
}

void TemplateEditSession::releaseStrokeEdit()
{
    StrokeEditController *controller = m_strokeEdit;
    m_strokeEdit = nullptr;
    if (!controller)
        return;
    controller->stop();
    controller->deleteLater();
}

void TemplateEditSession::setRenderClock(StrokeEditController::Clock clock)
{
    m_renderClock = std::move(clock);
    if (m_strokeEdit)
        m_strokeEdit->setRenderClockForTest(m_renderClock);
}

bool TemplateEditSession::fillStrokeEditState(StrokeEditRequest &request) const
{
    if (m_editingBoxId.isEmpty() || !m_editDocument)
        return false;
    const std::optional<TextBox> box = textBoxForEdit(m_editingBoxId);
    if (!box)
        return false;
    request.text = m_editDocument->toRawText();
    request.box = *box;
    request.page = m_model.page;
    request.renderContext = m_renderContext;
    request.boxRect = box->rect;
    request.quarterTurns = box->quarterTurns;
    return true;
}

void TemplateEditSession::teardownTextEdit()
{
    delete m_strokeEdit.data();
    if (m_contentsConnection)
        disconnect(m_contentsConnection);
    m_contentsConnection = {};
    m_editDocument = nullptr;
    m_documentOwner = nullptr;
    m_repairPending = false;
    m_firstParagraphSnapshot.reset();
}

std::optional<TextBox> TemplateEditSession::textBoxForEdit(const QString &id) const
{
    const TextBox *box = findTextBox(m_model, id.toStdString());
    if (!box)
        return std::nullopt;
    TextBox copy = *box;
    if (isEditing(id)) {
        if (!m_liveParagraphs.empty())
            copy.paragraphs = m_liveParagraphs;
        else if (m_editingPreview)
            copy.paragraphs = *m_editingPreview;
    }
    return copy;
}

StrokeEditRequest TemplateEditSession::strokeEditRequest(
    quint64 serial, const QString &boxId, quint64 documentRevision, quint64 preeditRevision) const
{
    if (!isEditing(boxId))
        return {};
    const std::optional<TextBox> box = textBoxForEdit(boxId);
    if (!box)
        return {};
    return makeStrokeEditRequest(serial, documentRevision, preeditRevision, *box, m_renderContext,
        text::TextEngineExecutor::instance().fontGeneration());
}

}  // namespace rv::templateeditor
