#pragma once

// A text box's paragraphs in the QTextDocument of the TextEdit the user
// types into. The document is an on-screen stand-in for stroke-font text:
// every run shows in one display family at a pixel size made from its point
// size, while the stroke family and the size in points ride along in user
// properties and come back unchanged when the document is read.

#include "template/TemplateModel.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace rv::templateeditor {

namespace textdoc {

inline const QString kDisplayFamily = QStringLiteral("Open Sans");
constexpr int kFamilyProperty = QTextFormat::UserProperty + 0x100;
constexpr int kSizeProperty = QTextFormat::UserProperty + 0x101;
constexpr int kGapProperty = QTextFormat::UserProperty + 0x102;
// The document object's dynamic property: pixels per point it is laid out for.
inline constexpr const char *kPxPerPtProperty = "_rvTemplatePxPerPt";

// Above zero and finite.
bool isPositiveFinite(double value);
// Empty text, empty family, 12 pt.
tmpl::Span defaultBaseSpan();

int pixelSizeFor(double sizePt, double pxPerPt);
double topMarginFor(double gap, double leadPt, double pxPerPt);
Qt::Alignment toQtAlignment(int alignment);
int fromQtAlignment(Qt::Alignment flags);
double gapRatioOf(const QTextBlockFormat &format);
QString familyOf(const QTextCharFormat &format, const tmpl::Span &base);
double sizeOf(const QTextCharFormat &format, const tmpl::Span &base);
double leadSizeOf(const QTextBlock &block, const tmpl::Span &base);

QTextCharFormat charFormatFor(const tmpl::Span &span, double pxPerPt);
QTextBlockFormat blockFormatFor(int alignment, double gapRatio, double leadSizePt, double pxPerPt);

// Replaces the document's content; loading is never an undoable step.
void loadParagraphs(QTextDocument *document, const std::vector<tmpl::Paragraph> &paragraphs,
    const tmpl::Span &base, double pxPerPt);
// A line separator inside a block reads as a paragraph break.
std::vector<tmpl::Paragraph> readParagraphs(const QTextDocument *document, const tmpl::Span &base);
// At least one paragraph, each with at least one span; empty spans only
// alone; neighbouring spans differ in family or size.
std::vector<tmpl::Paragraph> normalizeParagraphs(
    std::vector<tmpl::Paragraph> paragraphs, const tmpl::Span &base);
bool paragraphsEquivalent(const std::vector<tmpl::Paragraph> &a, const std::vector<tmpl::Paragraph> &b);
// For a zoom change before the user typed: adds no undo step to a fresh document.
void rescaleDocument(QTextDocument *document, double pxPerPt);

bool isForeignFormat(const QTextCharFormat &format);
// Turns pasted or composed foreign content in the range into plain template
// text, joined to the user's last edit step. True when anything needed it.
bool repairRange(QTextDocument *document, int start, int length,
    const std::optional<tmpl::Paragraph> &snapshot = std::nullopt);

}  // namespace textdoc

}  // namespace rv::templateeditor
