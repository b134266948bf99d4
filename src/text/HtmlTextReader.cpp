/*
 * Turns HTML into paragraphs of text runs by letting QTextDocument parse it and walking the
 * resulting blocks and fragments. prepareHtmlForImport() first rewrites the source, giving margins
 * in pixels and underlines in a simpler form. readHtml() then collects the alignment, family, size
 * and underline, and turns the margins back into points for paragraphGaps().
 */
#include "text/HtmlTextReader.h"

#include "text/ParagraphSpacing.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace rv::text {

namespace {

// CSS has 96 pixels and 72 points to the inch, which gives 4/3 and its inverse 3/4.
constexpr double kPixelsPerPoint = 1.3333333333333333;
constexpr double kPointsPerPixel = 0.75;

QString marginPointsToPixels(const QString &value)
{
    // The sign stays outside the match, so "-6pt" becomes "-8px", and "12pt 6pt" becomes "16px
    // 8px". Values in other units pass through unchanged.
    static const QRegularExpression points(
        QStringLiteral("([0-9]*\\.?[0-9]+)pt"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : points.globalMatch(value)) {
        out += value.mid(last, match.capturedStart() - last);
        out += QString::number(match.captured(1).toDouble() * kPixelsPerPoint, 'g', 6) + QStringLiteral("px");
        last = match.capturedEnd();
    }
    return out + value.mid(last);
}

QString rewriteStyleValue(const QString &value)
{
    // Empty parts are kept so that the join restores every semicolon, a trailing one included.
    QStringList parts = value.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (QString &part : parts) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // Covers "margin" and longer names such as "margin-top". A font size keeps its points,
        // which readHtml() relies on when it asks for fontPointSize().
        if (colon < 0 || !part.left(colon).trimmed().toLower().startsWith(QStringLiteral("margin")))
            continue;
        part = part.left(colon + 1) + marginPointsToPixels(part.mid(colon + 1));
    }
    return parts.join(QLatin1Char(';'));
}

QString rewriteStyleAttributes(const QString &html)
{
    // The lookbehind skips names like "data-style". The value ends at the same kind of quote that
    // opened it, so a family name in the other kind may stand inside, and it may span several
    // lines.
    static const QRegularExpression attribute(QStringLiteral("(?<![\\w-])style\\s*=\\s*([\"'])(.*?)\\1"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : attribute.globalMatch(html)) {
        out += html.mid(last, match.capturedStart() - last);
        const QString quote = match.captured(1);
        out += QStringLiteral("style=") + quote + rewriteStyleValue(match.captured(2)) + quote;
        last = match.capturedEnd();
    }
    return out + html.mid(last);
}

std::optional<std::string> blockAlignment(Qt::Alignment alignment)
{
    // Vertical flags are masked out first, or they would defeat the test for no horizontal
    // alignment.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == 0)
        return "left";
    if (horizontal & Qt::AlignHCenter)
        return "center";
    if (horizontal & Qt::AlignRight)
        return "right";
    if (horizontal & Qt::AlignLeft)
        return "left";
    return std::nullopt;  // justified
}

// Only a family the document names: the format's font would otherwise report
// the application's own interface font, which differs between machines.
std::optional<std::string> fragmentFamily(const QTextCharFormat &format)
{
    // Only the first family of a fallback list is kept.
    const QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty() || families.front().isEmpty())
        return std::nullopt;
    return families.front().toStdString();
}

}  // namespace

QString prepareHtmlForImport(const QString &html)
{
    const auto caseless = QRegularExpression::CaseInsensitiveOption;
    // The lookahead keeps the tag's attributes and leaves longer tag names that merely begin with
    // "ins" alone.
    static const QRegularExpression insOpen(QStringLiteral("<ins(?=[\\s>/])"), caseless);
    static const QRegularExpression insClose(QStringLiteral("</ins\\s*>"), caseless);
    static const QRegularExpression decorationLine(
        QStringLiteral("(?<![\\w-])text-decoration-line(?=\\s*:)"), caseless);
    QString out = rewriteStyleAttributes(html);
    out.replace(insOpen, QStringLiteral("<u"));
    out.replace(insClose, QStringLiteral("</u>"));
    out.replace(decorationLine, QStringLiteral("text-decoration"));
    return out;
}

TextContent readHtml(const QByteArray &bytes)
{
    QTextDocument document;
    // Has to come before setHtml(), as a default style sheet affects only HTML set after it. It
    // keeps Qt's own paragraph and heading margins from counting as gaps, and links from reading
    // as underlined text.
    document.setDefaultStyleSheet(QStringLiteral("p, div, h1, h2, h3, h4, h5, h6, li { margin-top: 0px; "
                                                 "margin-bottom: 0px; } a { text-decoration: none; }"));
    document.setHtml(prepareHtmlForImport(QString::fromUtf8(bytes)));

    TextContent content;
    std::vector<ParagraphSpacing> spacing;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        TextParagraph paragraph;
        paragraph.alignment = blockAlignment(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            TextRun run;
            run.text = fragment.text().toStdString();
            run.fontFamily = fragmentFamily(format);
            run.underline = format.fontUnderline();
            // This is 0 when the format has no point size, and the run then carries none. The
            // first size found also becomes the size of the whole content.
            if (format.fontPointSize() > 0) {
                run.fontSize = format.fontPointSize();
                if (!content.fontSize)
                    content.fontSize = run.fontSize;
            }
            paragraph.runs.push_back(std::move(run));
        }
        // Added even without runs, so an empty block stays as an empty paragraph.
        content.paragraphs.push_back(std::move(paragraph));

        const QTextBlockFormat format = block.blockFormat();
        ParagraphSpacing record;
        // A 12pt margin arrives as 16 pixels and becomes 12 again. Zero and negative margins leave
        // the record as it was.
        if (format.topMargin() > 0)
            record.before = format.topMargin() * kPointsPerPixel;
        if (format.bottomMargin() > 0)
            record.after = format.bottomMargin() * kPointsPerPixel;
        // One record per paragraph, even without margins, keeps both lists in step.
        spacing.push_back(record);
    }
    // Needs the loop to be finished, since the size may come from a late run; 12 is used when no
    // run has one.
    content.gaps = paragraphGaps(spacing, content.fontSize.value_or(12.0));
    return content;
}

}  // namespace rv::text
