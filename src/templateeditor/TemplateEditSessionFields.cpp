// Merge fields of TemplateEditSession: the fields offered for insertion, the
// fields of the box in edit, and inserting a field at the caret.

#include "templateeditor/TemplateEditSession.h"

#include "templateeditor/MergeTokens.h"
#include "templateeditor/TemplateEditHost.h"

#include "text_engine/MergeOperations.h"

#include <QAbstractTextDocumentLayout>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace rv::templateeditor {

namespace {

// The label is source text that gets translated when the list is built; the token is the literal
// text put into the document.
struct BuiltInField
{
    const char *label;
    const char *token;
};

// QT_TRANSLATE_NOOP only marks the labels for the translation tools. Its context has to stay equal
// to the class name, or tr() in onHostCsvColumnsChanged won't find the translations.
constexpr BuiltInField kBuiltInFields[] = {
    {QT_TRANSLATE_NOOP("TemplateEditSession", "Next row"), "{{nextrow}}"},
    {QT_TRANSLATE_NOOP("TemplateEditSession", "Signature"), "{{sig}}"},
    {QT_TRANSLATE_NOOP("TemplateEditSession", "Alternate signature"), "{{sigalt}}"},
    {QT_TRANSLATE_NOOP("TemplateEditSession", "Initials"), "{{siginit}}"},
};

// These names go out in the token maps of both refreshEditTokens and fieldTokenAt. Any kind other
// than column or special ends up as malformed.
QString kindName(MergeTokenKind kind)
{
    switch (kind) {
    case MergeTokenKind::Column:
        return QStringLiteral("column");
    case MergeTokenKind::Special:
        return QStringLiteral("special");
    case MergeTokenKind::Malformed:
        break;
    }
    return QStringLiteral("malformed");
}

// Builds one row of the field list. insertFieldToken and insertMergeField read the same keys back
// to decide what may be inserted, so a key renamed here must be renamed there too.
QVariantMap entry(const QString &section, const QString &label, const QString &token, bool insertable,
    const QString &reason)
{
    return {{QStringLiteral("section"), section}, {QStringLiteral("label"), label},
        {QStringLiteral("token"), token}, {QStringLiteral("insertable"), insertable},
        {QStringLiteral("reason"), reason}};
}

}  // namespace

QString TemplateEditSession::fieldsState() const
{
    switch (m_csvColumns.status) {
    case CsvColumnsState::Loading:
        return QStringLiteral("loading");
    case CsvColumnsState::Ready:
        return QStringLiteral("ready");
    case CsvColumnsState::Error:
        return QStringLiteral("error");
    default:
        return QStringLiteral("none");
    }
}

QString TemplateEditSession::fieldsMessage() const
{
    // Merge being off outranks the CSV status, so no loading or error text appears until it is on.
    if (!m_mergeOn)
        return tr("Data merge is off. Turn it on in the Text tab to list CSV columns here.");
    switch (m_csvColumns.status) {
    case CsvColumnsState::None:
        return tr("Attach a CSV file in the Text tab's Merge section to list its columns here.");
    case CsvColumnsState::Loading:
        return tr("Reading the CSV file…");
    case CsvColumnsState::Ready:
        // An empty message means there is nothing to explain, because the columns themselves are
        // listed.
        return m_csvColumns.columns.empty() ? tr("This CSV file has no column names.") : QString();
    case CsvColumnsState::Error:
        return tr("This CSV file couldn't be read: %1").arg(m_csvColumns.error);
    default:
        return {};
    }
}

// Takes over the host's CSV and merge state, rebuilds the field list and signals only if something
// visible changed.
void TemplateEditSession::onHostCsvColumnsChanged()
{
    // Read before the members are replaced, since both functions work from m_csvColumns and
    // m_mergeOn.
    const QString oldState = fieldsState();
    const QString oldMessage = fieldsMessage();
    m_csvColumns = m_host.csvColumnsState();
    m_mergeOn = m_host.mergeEnabled();

    QVariantList entries;
    if (m_csvColumns.status == CsvColumnsState::Ready && m_mergeOn) {
        for (const CsvColumn &column : m_csvColumns.columns) {
            // A column called Name gets the token {{Name}}. A column with an issue is still
            // listed, with the reason, but can't be inserted.
            entries.append(
                entry(QStringLiteral("csv"), column.name, QStringLiteral("{{%1}}").arg(column.name),
                    column.issue == 0, columnIssueMessage(static_cast<ColumnIssue>(column.issue))));
        }
    }
    // The built-in fields are offered even with merge off or no CSV file, so the list isn't empty
    // once this has run.
    for (const BuiltInField &field : kBuiltInFields) {
        entries.append(entry(
            QStringLiteral("special"), tr(field.label), QString::fromLatin1(field.token), true, QString()));
    }
    // Compared before the move below, which leaves entries without its content.
    const bool listChanged = entries != m_fieldEntries;
    m_fieldEntries = std::move(entries);
    // The message is compared as well as the state: one read error can follow another with a
    // different text while the state stays "error".
    if (listChanged || fieldsState() != oldState || fieldsMessage() != oldMessage)
        emit fieldsChanged();
    // The missing flags depend on the columns, so the tokens have to be judged again even if the
    // text is the same.
    refreshEditTokens();
}

bool TemplateEditSession::editingText() const
{
    return !m_editingBoxId.isEmpty() && m_editDocument;
}

// Scans the text in edit for merge tokens and publishes them. With no text in edit the list
// becomes empty, which clears what an earlier edit left.
void TemplateEditSession::refreshEditTokens()
{
    QVariantList tokens;
    if (editingText()) {
        // A field can be called missing only when the columns are known. With merge off or the
        // file still loading, no field is flagged.
        const bool known = m_mergeOn && m_csvColumns.status == CsvColumnsState::Ready;
        // Names are compared through fieldKey on both sides, here and in insertMergeField, so that
        // both agree on which column a token means.
        QSet<QString> keys;
        if (known) {
            for (const CsvColumn &column : m_csvColumns.columns)
                keys.insert(fieldKey(column.name));
        }
        for (const MergeToken &token : scanMergeTokens(m_editDocument->toPlainText())) {
            const bool missing
                = known && token.kind == MergeTokenKind::Column && !keys.contains(fieldKey(token.column));
            tokens.append(
                QVariantMap {{QStringLiteral("start"), token.start}, {QStringLiteral("end"), token.end},
                    {QStringLiteral("kind"), kindName(token.kind)}, {QStringLiteral("column"), token.column},
                    {QStringLiteral("missing"), missing}, {QStringLiteral("nested"), token.nested}});
        }
    }
    // Most keystrokes that leave the tokens alone end here without a signal; text typed before a
    // token moves its start and end and so does count as a change.
    if (tokens == m_editTokens)
        return;
    m_editTokens = std::move(tokens);
    emit editTokensChanged();
}

// Scans the current text afresh instead of using m_editTokens, and also gives prefix, suffix and
// row offset. An empty map means that no token was found for the caret and anchor.
QVariantMap TemplateEditSession::fieldTokenAt(int cursorPos, int anchorPos) const
{
    if (!editingText())
        return {};
    const std::optional<MergeToken> token
        = tokenAt(scanMergeTokens(m_editDocument->toPlainText()), cursorPos, anchorPos);
    if (!token)
        return {};
    return {{QStringLiteral("start"), token->start}, {QStringLiteral("end"), token->end},
        {QStringLiteral("kind"), kindName(token->kind)}, {QStringLiteral("column"), token->column},
        {QStringLiteral("prefix"), token->prefix}, {QStringLiteral("suffix"), token->suffix},
        {QStringLiteral("rowOffset"), token->rowOffset}};
}

// Replaces the span at the caret with text and returns the position after it, or -1 when no text
// is being edited.
int TemplateEditSession::insertAtCaret(const QString &text, int cursorPos, int anchorPos)
{
    // The flush comes before the test and the scan, so both see the state it leaves behind.
    flushPendingEdit();
    if (!editingText())
        return -1;
    // QTextDocument counts the closing paragraph separator too: "abc" has 4 characters, so the
    // last caret position is 3. An empty document gives 0.
    const int count = m_editDocument->characterCount();
    const int last = count < 2 ? 0 : count - 1;
    const int caret = std::clamp(cursorPos, 0, last);
    const int anchor = std::clamp(anchorPos, 0, last);
    // What gets replaced is decided by tokenSpan from the tokens around the caret, and not simply
    // by the two positions.
    const auto [start, end] = tokenSpan(scanMergeTokens(m_editDocument->toPlainText()), caret, anchor);

    QTextCursor at(m_editDocument);
    // The format is read at the left end of the selection and before the edit, while the old
    // characters are still there to take it from.
    at.setPosition(std::min(caret, anchor));
    const QTextCharFormat format = at.charFormat();

    // The flag stays up until endEditBlock has returned, since the document reports its changes
    // during the edit. The former value is put back instead of false, so a guard set further out
    // stays in force.
    const bool guard = std::exchange(m_repairGuard, true);
    QTextCursor cursor(m_editDocument);
    // The edit block joins the removal and the insertion into a single undo step of the document.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
    cursor.endEditBlock();
    m_repairGuard = guard;
    return cursor.position();
}

// Inserts a token only if it matches an insertable entry of the field list exactly; otherwise
// nothing is changed and the result is -1.
int TemplateEditSession::insertFieldToken(const QString &token, int cursorPos, int anchorPos, bool composing)
{
    if (!editingText() || composing || token.isEmpty() || m_fieldEntries.isEmpty())
        return -1;
    const bool offered
        = std::any_of(m_fieldEntries.cbegin(), m_fieldEntries.cend(), [&token](const QVariant &e) {
              const QVariantMap map = e.toMap();
              return map.value(QStringLiteral("insertable")).toBool()
                  && map.value(QStringLiteral("token")).toString() == token;
          });
    return offered ? insertAtCaret(token, cursorPos, anchorPos) : -1;
}

// Writes a column field with optional prefix and suffix, or rewrites the one under the caret.
// Every check comes before the document is touched, so -1 from them leaves the text as it was.
int TemplateEditSession::insertMergeField(const QString &column, const QString &prefix, const QString &suffix,
    int cursorPos, int anchorPos, bool composing)
{
    if (!editingText() || composing || column.isEmpty())
        return -1;
    if (!decorationAllowed(prefix) || !decorationAllowed(suffix))
        return -1;
    const int count = m_editDocument->characterCount();
    const int last = count < 2 ? 0 : count - 1;
    // Clamped in the same way as in insertAtCaret, so positions beyond the text find the same
    // token in both.
    const std::optional<MergeToken> found = tokenAt(scanMergeTokens(m_editDocument->toPlainText()),
        std::clamp(cursorPos, 0, last), std::clamp(anchorPos, 0, last));
    // True only if a token was found, so the uses of found behind this flag are allowed to
    // dereference it.
    const bool overColumn = found && found->kind == MergeTokenKind::Column;

    const QString key = fieldKey(column);
    // The built-in fields are excluded by the section test; they go through insertFieldToken.
    const bool offered
        = std::any_of(m_fieldEntries.cbegin(), m_fieldEntries.cend(), [&key](const QVariant &e) {
              const QVariantMap map = e.toMap();
              return map.value(QStringLiteral("section")).toString() == QLatin1String("csv")
                  && map.value(QStringLiteral("insertable")).toBool()
                  && fieldKey(map.value(QStringLiteral("label")).toString()) == key;
          });
    // A field may always be rewritten with its own column.
    if (!offered && !(overColumn && fieldKey(found->column) == key))
        return -1;

    // Rewriting a field keeps its row offset: one with offset 1 still has 1 afterwards. A new
    // field starts at 0.
    const int rowOffset = overColumn ? found->rowOffset : 0;
    // To check the token, the two braces at each end are cut off: {{Name}} has 8 characters, and
    // mid(2, 4) leaves Name.
    const QString text = buildMergeFieldToken(column, prefix, suffix, rowOffset);
    // Only a field the merge reads back to the same parts is written.
    const text_engine::MergeFieldInfo info
        = text_engine::inspectMergeField(text.mid(2, text.size() - 4).toUtf8().toStdString());
    // The name is compared with the trimmed column, while prefix and suffix must come back
    // unchanged, spaces included.
    if (!info.valid || QString::fromStdString(info.name) != column.trimmed()
        || QString::fromStdString(info.prefix) != prefix || QString::fromStdString(info.suffix) != suffix
        || info.rowOffset != rowOffset)
        return -1;
    return insertAtCaret(text, cursorPos, anchorPos);
}

// Gives one rect for each line the range touches, from the stroke layout or from Qt's own. It
// returns nothing during a contents change.
QVariantList TemplateEditSession::rangeRects(int start, int end) const
{
    if (!editingText() || start >= end || m_insideContentsChange)
        return {};
    if (m_strokeEdit && !m_strokeEdit->nativeMode()) {
        const auto layout = m_strokeEdit->layout();
        QVariantList rects;
        // Without a current layout the answer is empty rather than a set of outdated places.
        if (!m_strokeEdit->geometryCurrent() || !layout)
            return rects;
        for (const QRectF &rect : layout->rangeRects({start, true}, {end, true}))
            rects.append(rect);
        return rects;
    }

    QVariantList rects;
    QAbstractTextDocumentLayout *documentLayout = m_editDocument->documentLayout();
    // The size itself is not used; asking for it makes Qt finish the layout, so that the blocks
    // have lines to read.
    documentLayout->documentSize();
    for (QTextBlock block = m_editDocument->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            // The part of the range on this line: for a line from 10 to 20 and a range from 15 to
            // 40, it is 15 to 20. Lines outside the range, and empty ones, give s >= e and are
            // skipped.
            const int s = std::max(start, lineStart);
            const int e = std::min(end, lineStart + line.textLength());
            if (s >= e)
                continue;
            // QTextLine counts from the start of its block, so the block's position is taken off:
            // 15 in a block that starts at 10 becomes 5.
            const double x0 = line.cursorToX(s - block.position());
            const double x1 = line.cursorToX(e - block.position());
            rects.append(QRectF(origin.x() + x0, origin.y() + line.y(), x1 - x0, line.height()));
        }
    }
    return rects;
}

// An end beyond the text is cut off by mid. Document positions can be used as they are, because
// each paragraph break is one character in the plain text.
QString TemplateEditSession::plainTextRange(int start, int end) const
{
    if (!editingText() || start < 0 || start >= end)
        return {};
    return m_editDocument->toPlainText().mid(start, end - start);
}

}  // namespace rv::templateeditor
