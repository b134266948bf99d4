/*
 * Converts template paragraphs to and from a QTextDocument and turns foreign content in a changed
 * range back into template text. Formats hold two layers: the template's family, point size and
 * gap ratio in custom properties, and the display family, pixel size and top margin that Qt lays
 * out with. Reading uses the first layer, so rounding to pixels never reaches the paragraphs.
 * loadParagraphs writes both layers and stores the scale on the document, rescaleDocument derives
 * the second again from the first, and repairRange takes the stored scale for the text it inserts.
 * Load or rescale first, or a repair works at a scale of 1.
 */
#include "templateeditor/TemplateTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace rv::templateeditor {

namespace textdoc {

namespace {

// QTextDocument puts this character in the text where an embedded object such as an image sits.
constexpr QChar kObjectReplacement(0xFFFC);
// Qt keeps a line break inside a block as this character; readParagraphs turns it into a paragraph
// break.
constexpr QChar kLineSeparator(0x2028);
constexpr double kSizeTolerancePt = 0.001;
constexpr double kGapTolerance = 1e-6;
constexpr double kLineHeightFactor = 1.25;
constexpr double kFallbackSizePt = 12.0;

QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

double documentScale(const QTextDocument *document)
{
    // A missing or unusable property gives 1.0, one pixel per point.
    bool ok = false;
    const double scale = document->property(kPxPerPtProperty).toDouble(&ok);
    return ok && isPositiveFinite(scale) ? scale : 1.0;
}

// The size property when it is usable, else the fallback.
double sizeProperty(const QTextFormat &format, double fallback)
{
    if (!format.hasProperty(kSizeProperty))
        return fallback;
    bool ok = false;
    const double size = format.property(kSizeProperty).toDouble(&ok);
    return ok && isPositiveFinite(size) ? size : fallback;
}

bool holdsObjectCharacter(const QTextFragment &fragment)
{
    return fragment.text().contains(kObjectReplacement);
}

QTextFrame *outermostFrame(QTextDocument *document, int position)
{
    QTextFrame *root = document->rootFrame();
    QTextFrame *frame = document->frameAt(position);
    if (!frame || frame == root)
        return nullptr;
    // Climbs to the frame directly below the root, so a table nested in another table leads to the
    // outer one.
    while (frame->parentFrame() && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame;
}

bool inOtherFrameThanRoot(const QTextDocument *document, const QTextBlock &block)
{
    return document->frameAt(block.position()) != document->rootFrame();
}

}  // namespace

bool isPositiveFinite(double value)
{
    // NaN fails the first comparison and infinity the second test.
    return value > 0.0 && std::isfinite(value);
}

tmpl::Span defaultBaseSpan()
{
    return {std::string(), std::string(), kFallbackSizePt};
}

// Always gives at least 1, since a pixel size of 0 or less is no valid font size. At 1.5 pixels
// per point, 9 pt gives 13.5 and so 14.
int pixelSizeFor(double sizePt, double pxPerPt)
{
    const double p = sizePt * pxPerPt;
    // Positive infinity becomes the largest int; NaN and negative infinity become 1.
    if (!std::isfinite(p))
        return p > 0.0 ? INT_MAX : 1;
    const double rounded = std::trunc(p + std::copysign(0.5, p));
    if (rounded < 2.0)
        return 1;
    // The bound is checked before the cast, because casting a double outside the int range is
    // undefined.
    return rounded >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rounded);
}

// A ratio of 1 adds no space and a smaller one gives a negative margin. Ratio 1.5 with a 12 pt
// lead at scale 2 gives 0.5 * 1.25 * 12 * 2 = 15 pixels.
double topMarginFor(double gap, double leadPt, double pxPerPt)
{
    return (gap - 1.0) * kLineHeightFactor * leadPt * pxPerPt;
}

Qt::Alignment toQtAlignment(int alignment)
{
    if (alignment == 2)
        return Qt::AlignRight;
    if (alignment == 1)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// Undoes toQtAlignment for 0, 1 and 2. Flags with neither centre nor right, justified text
// included, read as left.
int fromQtAlignment(Qt::Alignment flags)
{
    if (flags == Qt::Alignment())
        flags = Qt::AlignLeft;
    if (flags & Qt::AlignHCenter)
        return 1;
    if (flags & Qt::AlignRight)
        return 2;
    return 0;
}

// A block without the property, such as a pasted one, reads as 1.0, which means no extra space.
double gapRatioOf(const QTextBlockFormat &format)
{
    bool ok = false;
    const double gap = format.property(kGapProperty).toDouble(&ok);
    return ok && std::isfinite(gap) ? gap : 1.0;
}

QString familyOf(const QTextCharFormat &format, const tmpl::Span &base)
{
    // A stored family wins even when it is an empty string; the base only stands in for a missing
    // property.
    if (format.hasProperty(kFamilyProperty))
        return format.property(kFamilyProperty).toString();
    return qstr(base.fontFamily);
}

double sizeOf(const QTextCharFormat &format, const tmpl::Span &base)
{
    return sizeProperty(format, base.fontSizePt);
}

// The first fragment sets the size that the gap is measured by. An empty block has no fragment, so
// its block character format answers instead.
double leadSizeOf(const QTextBlock &block, const tmpl::Span &base)
{
    const QTextBlock::iterator first = block.begin();
    if (!first.atEnd())
        return sizeProperty(first.fragment().charFormat(), base.fontSizePt);
    return sizeProperty(block.charFormat(), base.fontSizePt);
}

QTextCharFormat charFormatFor(const tmpl::Span &span, double pxPerPt)
{
    QTextCharFormat format;
    // Text is shown in the display family whatever the span names; the span's own family travels
    // only in kFamilyProperty.
    format.setProperty(QTextFormat::FontFamilies, QStringList {kDisplayFamily});
    format.setProperty(QTextFormat::FontPixelSize, pixelSizeFor(span.fontSizePt, pxPerPt));
    format.setProperty(kFamilyProperty, qstr(span.fontFamily));
    format.setProperty(kSizeProperty, span.fontSizePt);
    return format;
}

QTextBlockFormat blockFormatFor(int alignment, double gapRatio, double leadSizePt, double pxPerPt)
{
    QTextBlockFormat format;
    format.setAlignment(toQtAlignment(alignment));
    format.setProperty(kGapProperty, gapRatio);
    format.setTopMargin(topMarginFor(gapRatio, leadSizePt, pxPerPt));
    return format;
}

void loadParagraphs(QTextDocument *document, const std::vector<tmpl::Paragraph> &paragraphs,
    const tmpl::Span &base, double pxPerPt)
{
    if (!document)
        return;
    const double scale = isPositiveFinite(pxPerPt) ? pxPerPt : 1.0;
    document->clear();
    document->setProperty(kPxPerPtProperty, scale);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Gives the one block of an empty document the base format, so that reading it back yields the
    // base family and size.
    if (paragraphs.empty()) {
        cursor.setBlockFormat(blockFormatFor(0, 1.0, base.fontSizePt, scale));
        cursor.setBlockCharFormat(charFormatFor(base, scale));
    }
    bool first = true;
    for (const tmpl::Paragraph &paragraph : paragraphs) {
        const tmpl::Span &lead = paragraph.spans.empty() ? base : paragraph.spans.front();
        const QTextBlockFormat blockFormat = blockFormatFor(
            static_cast<int>(paragraph.align), paragraph.gapBeforeRatio, lead.fontSizePt, scale);
        // An empty paragraph leaves no fragment behind, so the block's character format is the
        // only place that keeps its family and size.
        const QTextCharFormat blockCharFormat = charFormatFor(lead, scale);
        // clear() leaves one empty block. The first paragraph takes that block over, as inserting
        // another would put a blank paragraph at the top.
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(blockCharFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, blockCharFormat);
        }
        for (const tmpl::Span &span : paragraph.spans) {
            if (!span.text.empty())
                cursor.insertText(qstr(span.text), charFormatFor(span, scale));
        }
    }
    cursor.endEditBlock();
    // Without this, undo could take the user back to a document before the load.
    document->clearUndoRedoStacks();
}

std::vector<tmpl::Paragraph> readParagraphs(const QTextDocument *document, const tmpl::Span &base)
{
    std::vector<tmpl::Paragraph> result;
    if (!document)
        return result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        tmpl::Paragraph paragraph;
        paragraph.align = static_cast<tmpl::Align>(fromQtAlignment(blockFormat.alignment()));
        paragraph.gapBeforeRatio = gapRatioOf(blockFormat);
        // Kept for a block without fragments, which still has to yield one span with a family and
        // a size.
        const QString blockFamily = familyOf(block.charFormat(), base);
        const double blockSize = sizeOf(block.charFormat(), base);
        bool anyFragment = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            anyFragment = true;
            const QTextCharFormat format = fragment.charFormat();
            const std::string family = familyOf(format, base).toStdString();
            const double size = sizeOf(format, base);
            QString text = fragment.text();
            // May leave an empty span behind, which normalizeParagraphs drops if the paragraph has
            // other text.
            text.remove(kObjectReplacement);
            const QStringList parts = text.split(kLineSeparator);
            for (qsizetype part = 0; part < parts.size(); ++part) {
                // "ab", a line separator and "cd" in one block give two paragraphs. The first
                // keeps the block's gap, and the second gets 1.0 so that no space appears between
                // the lines.
                if (part > 0) {
                    result.push_back(std::move(paragraph));
                    // The alignment comes from the stored paragraph because the local one has just
                    // been moved from.
                    paragraph = tmpl::Paragraph {result.back().align, 1.0, {}};
                }
                paragraph.spans.push_back({parts[part].toStdString(), family, size});
            }
        }
        if (!anyFragment)
            paragraph.spans.push_back({std::string(), blockFamily.toStdString(), blockSize});
        result.push_back(std::move(paragraph));
    }
    return result;
}

std::vector<tmpl::Paragraph> normalizeParagraphs(
    std::vector<tmpl::Paragraph> paragraphs, const tmpl::Span &base)
{
    // An empty list becomes one empty left-aligned paragraph, so the result has at least one
    // paragraph and each paragraph at least one span.
    if (paragraphs.empty())
        paragraphs.push_back(tmpl::Paragraph {tmpl::Align::Left, 1.0, {}});
    for (tmpl::Paragraph &paragraph : paragraphs) {
        std::vector<tmpl::Span> spans;
        // Remembers the format of a paragraph without text, which would otherwise fall back to the
        // base.
        std::optional<tmpl::Span> firstEmpty;
        for (tmpl::Span &span : paragraph.spans) {
            if (span.text.empty()) {
                if (!firstEmpty)
                    firstEmpty = span;
                continue;
            }
            // Empty spans are already skipped, so equal neighbours on both sides of one are joined
            // too. The comparison is with the joined span's first size, so small steps can't add
            // up: after 12 and 12.0008, a size of 12.0016 starts a new span.
            if (!spans.empty() && spans.back().fontFamily == span.fontFamily
                && std::abs(spans.back().fontSizePt - span.fontSizePt) <= kSizeTolerancePt) {
                spans.back().text += span.text;
                continue;
            }
            spans.push_back(std::move(span));
        }
        if (spans.empty())
            spans.push_back(
                firstEmpty ? *firstEmpty : tmpl::Span {std::string(), base.fontFamily, base.fontSizePt});
        paragraph.spans = std::move(spans);
    }
    return paragraphs;
}

bool paragraphsEquivalent(const std::vector<tmpl::Paragraph> &a, const std::vector<tmpl::Paragraph> &b)
{
    // Both sides get the same base, so a paragraph without spans equals one whose only span is
    // empty, has no family and is 12 pt.
    const std::vector<tmpl::Paragraph> left = normalizeParagraphs(a, defaultBaseSpan());
    const std::vector<tmpl::Paragraph> right = normalizeParagraphs(b, defaultBaseSpan());
    if (left.size() != right.size())
        return false;
    for (std::size_t p = 0; p < left.size(); ++p) {
        const tmpl::Paragraph &x = left[p];
        const tmpl::Paragraph &y = right[p];
        // Written as a negated "<=" so that a NaN gap makes the paragraphs differ; the size test
        // below does the same.
        if (x.align != y.align || !(std::abs(x.gapBeforeRatio - y.gapBeforeRatio) <= kGapTolerance)
            || x.spans.size() != y.spans.size())
            return false;
        for (std::size_t s = 0; s < x.spans.size(); ++s) {
            if (x.spans[s].text != y.spans[s].text || x.spans[s].fontFamily != y.spans[s].fontFamily
                || !(std::abs(x.spans[s].fontSizePt - y.spans[s].fontSizePt) <= kSizeTolerancePt))
                return false;
        }
    }
    return true;
}

void rescaleDocument(QTextDocument *document, double pxPerPt)
{
    if (!document || !isPositiveFinite(pxPerPt))
        return;
    // Read before the edit, which itself adds an undo step.
    const bool hadHistory = document->isUndoAvailable() || document->isRedoAvailable();
    document->setProperty(kPxPerPtProperty, pxPerPt);

    struct FragmentSize
    {
        int position;
        int length;
        int pixelSize;
    };
    struct BlockSize
    {
        int position;
        int pixelSize;
        double topMargin;
    };
    // New sizes are collected before anything is written, because changing formats can split or
    // join the fragments being walked. The positions stay valid since no text changes.
    std::vector<FragmentSize> fragments;
    std::vector<BlockSize> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Starts from the stored point size, never from the old pixel size, so repeated
            // rescaling doesn't add up rounding errors.
            const double size = sizeProperty(fragment.charFormat(), kFallbackSizePt);
            fragments.push_back({fragment.position(), fragment.length(), pixelSizeFor(size, pxPerPt)});
        }
        bool ok = false;
        const double gap = block.blockFormat().property(kGapProperty).toDouble(&ok);
        // A block without a usable ratio gets a margin of 0. Ratio 1.5 gives 0.625, which with a
        // 12 pt lead at scale 2 makes 15 pixels, the same as topMarginFor.
        const double ratio = ok && std::isfinite(gap) ? (gap - 1.0) * kLineHeightFactor : 0.0;
        const double blockSize = sizeProperty(block.charFormat(), kFallbackSizePt);
        blocks.push_back({block.position(), pixelSizeFor(blockSize, pxPerPt),
            ratio * leadSizeOf(block, defaultBaseSpan()) * pxPerPt});
    }

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const FragmentSize &fragment : fragments) {
        cursor.setPosition(fragment.position);
        cursor.setPosition(fragment.position + fragment.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        // Merging a format that holds only the pixel size leaves the family and the other
        // properties of the text alone.
        format.setProperty(QTextFormat::FontPixelSize, fragment.pixelSize);
        cursor.mergeCharFormat(format);
    }
    for (const BlockSize &block : blocks) {
        cursor.setPosition(block.position);
        QTextCharFormat blockChar = cursor.blockCharFormat();
        blockChar.setProperty(QTextFormat::FontPixelSize, block.pixelSize);
        cursor.setBlockCharFormat(blockChar);
        QTextBlockFormat margin;
        margin.setTopMargin(block.topMargin);
        cursor.mergeBlockFormat(margin);
    }
    cursor.endEditBlock();
    // With no earlier history the rescale must not become something to undo. Existing history is
    // kept, with the rescale as a step in it.
    if (!hadHistory)
        document->clearUndoRedoStacks();
}

// Text passes only if it has the template family property, exactly the display family, and none of
// the styling tested below.
bool isForeignFormat(const QTextCharFormat &format)
{
    if (!format.hasProperty(kFamilyProperty))
        return true;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.size() != 1 || families.front() != kDisplayFamily)
        return true;
    if (format.isImageFormat() || format.isAnchor() || format.hasProperty(QTextFormat::AnchorHref))
        return true;
    // An explicit weight of 400 is the normal one and passes, as does no weight at all.
    if (format.hasProperty(QTextFormat::FontWeight) && format.intProperty(QTextFormat::FontWeight) != 400)
        return true;
    if (format.fontItalic() || format.fontUnderline() || format.fontStrikeOut() || format.fontOverline())
        return true;
    // fontUnderline() reports only the single underline, so wavy, dotted and other styles need
    // this test.
    if (format.hasProperty(QTextFormat::TextUnderlineStyle)
        && format.intProperty(QTextFormat::TextUnderlineStyle) != 0)
        return true;
    return format.hasProperty(QTextFormat::ForegroundBrush)
        || format.hasProperty(QTextFormat::BackgroundBrush);
}

namespace {

// The format supplies family and size for the repaired text; the reference block supplies
// alignment and gap.
struct AdoptedFormat
{
    QTextCharFormat format;
    QTextBlock reference;
};

// The clean format that repaired text takes: the block's own at the anchor,
// else the nearest clean text before the anchor, else after the repair.
AdoptedFormat adoptedFormat(QTextDocument *document, int anchor, int repairEnd)
{
    const QTextBlock anchorBlock = document->findBlock(anchor);
    // Applies only when the repair begins at the start of a block; further in, the text before the
    // anchor decides.
    if (anchorBlock.position() == anchor && !isForeignFormat(anchorBlock.charFormat()))
        return {anchorBlock.charFormat(), anchorBlock};
    std::optional<AdoptedFormat> candidate;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isForeignFormat(fragment.charFormat()) || holdsObjectCharacter(fragment))
                continue;
            // Each later match replaces the earlier one, so the candidate ends up as the clean
            // text nearest before the anchor.
            if (fragment.position() < anchor) {
                candidate = AdoptedFormat {fragment.charFormat(), block};
                continue;
            }
            // Text inside the repair is about to be replaced and can't serve as the model.
            if (fragment.position() < repairEnd)
                continue;
            return candidate ? *candidate : AdoptedFormat {fragment.charFormat(), block};
        }
    }
    if (candidate)
        return *candidate;
    // No clean text is left, so the first block that still knows a family gives the format, while
    // alignment and gap come from the anchor block.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.charFormat().hasProperty(kFamilyProperty))
            return {block.charFormat(), anchorBlock};
    }
    return {QTextCharFormat(), anchorBlock};
}

// Table and frame boundaries leave empty blocks behind that carry no text.
bool isFillerPiece(
    const QTextDocument *document, const QTextBlock &block, const QString &piece, std::size_t collected)
{
    // A block's length counts its separator, so more than 1 means it holds text. A lone block is
    // never filler, or the repair would lose its only paragraph.
    if (collected <= 1 || !piece.isEmpty() || block.length() > 1)
        return false;
    if (inOtherFrameThanRoot(document, block))
        return true;
    // Outside frames, an empty block is filler only beside a frame, so blank lines between
    // ordinary paragraphs survive.
    const QTextFrame *own = document->frameAt(block.position());
    const QTextBlock previous = block.previous();
    const QTextBlock next = block.next();
    return (previous.isValid() && document->frameAt(previous.position()) != own)
        || (next.isValid() && document->frameAt(next.position()) != own);
}

}  // namespace

// Returns whether it edited the document. It first finds what is foreign in the range, then picks
// the format to adopt while the old text still exists, and edits last.
bool repairRange(
    QTextDocument *document, int start, int length, const std::optional<tmpl::Paragraph> &snapshot)
{
    if (!document || length <= 0)
        return false;
    // The character count includes the final separator, so this is the last position a cursor can
    // take.
    const int last = document->characterCount() - 1;
    start = std::clamp(start, 0, std::max(last, 0));
    const int end = std::clamp(start + length, start, std::max(last, start));
    if (end <= start)
        return false;

    int repairStart = INT_MAX;
    int repairEnd = -1;
    std::vector<int> listBlocks;
    // The repair is one unbroken range: foreign text at 3 to 5 and at 9 to 12 gives 3 to 12, and
    // the clean text between is rewritten in the adopted format as well.
    const auto widen = [&](int from, int to) {
        repairStart = std::min(repairStart, from);
        repairEnd = std::max(repairEnd, to);
    };
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // A change that touches one cell takes in the whole outer table. One position more on each
        // side covers the frame's boundary characters, so that removal takes the frame away too.
        if (QTextFrame *frame = outermostFrame(document, block.position()))
            widen(std::max(frame->firstPosition() - 1, 0), std::min(frame->lastPosition() + 1, last));
        else if (block.textList())
            listBlocks.push_back(block.position());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragment.position() + fragment.length();
            if (fragment.position() >= end || fragmentEnd <= start)
                continue;
            // Cut to the given range, so foreign text beyond it doesn't widen the repair.
            if (isForeignFormat(fragment.charFormat()) || holdsObjectCharacter(fragment))
                widen(std::max({start, fragment.position(), 0}), std::min({end, fragmentEnd, last}));
        }
    }
    const bool hasRange = repairStart < repairEnd;
    if (listBlocks.empty() && !hasRange)
        return false;

    const double scale = documentScale(document);
    // When only list items need repair, the range passed on is empty and starts at the first of
    // them.
    const int anchor = hasRange ? repairStart : listBlocks.front();
    const AdoptedFormat adopted = adoptedFormat(document, anchor, hasRange ? repairEnd : anchor);
    const QTextBlockFormat referenceFormat = adopted.reference.blockFormat();
    int alignment = fromQtAlignment(referenceFormat.alignment());
    double gap = gapRatioOf(referenceFormat);
    // A paste over the whole first paragraph takes its block format with it:
    // the snapshot taken before the change still knows it.
    const QTextBlock anchorBlock = document->findBlock(anchor);
    if (snapshot && anchorBlock.position() == 0 && !anchorBlock.blockFormat().hasProperty(kGapProperty)) {
        alignment = static_cast<int>(snapshot->align);
        gap = std::isfinite(snapshot->gapBeforeRatio) ? snapshot->gapBeforeRatio : 1.0;
    }
    const double size = sizeProperty(adopted.format, kFallbackSizePt);
    // Built from nothing instead of copied, so that only family and size carry over from the
    // adopted format.
    QTextCharFormat insertion;
    insertion.setProperty(QTextFormat::FontFamilies, QStringList {kDisplayFamily});
    insertion.setProperty(QTextFormat::FontPixelSize, pixelSizeFor(size, scale));
    // Without a known family the property is left out, and familyOf then answers with the base
    // family.
    if (adopted.format.hasProperty(kFamilyProperty)) {
        insertion.setProperty(kFamilyProperty, adopted.format.property(kFamilyProperty));
        insertion.setProperty(kSizeProperty, size);
    }
    // Alignment and gap are the same for all repaired blocks, but the margin depends on each
    // block's own lead size.
    const auto templateBlockFormat = [&](const QTextBlock &block) {
        return blockFormatFor(alignment, gap, leadSizeOf(block, defaultBaseSpan()), scale);
    };

    QTextCursor cursor(document);
    // Joins the edit that brought the foreign content, so one undo removes both.
    cursor.joinPreviousEditBlock();
    // Done before text is removed, since that would shift the recorded positions; leaving a list
    // changes only formats.
    for (const int position : listBlocks) {
        const QTextBlock block = document->findBlock(position);
        if (QTextList *list = block.textList())
            list->remove(block);
        QTextCursor blockCursor(block);
        // Replaces the whole block format, so no indent of the list stays behind.
        blockCursor.setBlockFormat(templateBlockFormat(block));
    }
    if (hasRange) {
        std::vector<QTextBlock> collected;
        for (QTextBlock block = document->findBlock(repairStart);
             block.isValid() && block.position() <= repairEnd; block = block.next()) {
            if (block.position() + block.length() > repairStart)
                collected.push_back(block);
        }
        QStringList pieces;
        for (const QTextBlock &block : collected) {
            const int from = std::max(repairStart, block.position());
            // Leaves out the block's separator. For "abc" at position 10 and a repair from 11 to
            // 20, the piece runs from 11 to 13 and is "bc".
            const int to = std::min(block.position() + block.length() - 1, repairEnd);
            QString piece = block.text().mid(from - block.position(), std::max(to - from, 0));
            piece.remove(kObjectReplacement);
            if (!isFillerPiece(document, block, piece, collected.size()))
                pieces.append(piece);
        }
        cursor.setPosition(repairStart);
        cursor.setPosition(repairEnd, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // insertText starts a new block at each newline, so every piece becomes a paragraph of its
        // own.
        cursor.insertText(pieces.join(QLatin1Char('\n')), insertion);
        const int after = cursor.position();
        for (QTextBlock block = document->findBlock(repairStart);
             block.isValid() && block.position() <= after; block = block.next()) {
            // A repair that begins inside a template paragraph keeps that paragraph's alignment
            // and gap; the blocks after it get the template format.
            if (block.position() <= repairStart && block.blockFormat().hasProperty(kGapProperty))
                continue;
            QTextCursor blockCursor(block);
            blockCursor.setBlockFormat(templateBlockFormat(block));
        }
    }
    cursor.endEditBlock();
    return true;
}

}  // namespace textdoc

}  // namespace rv::templateeditor
