#include "templateeditor/MergeTokens.h"

#include "text_engine/MergeOperations.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <map>

namespace rv::templateeditor {

namespace {

const QRegularExpression &fieldPattern()
{
    // The merge's own pattern: a body never holds "}".
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]*)\\}\\}"));
    return pattern;
}

bool isSpecialKey(const QString &key)
{
    static const std::array<QString, 4> names = {QStringLiteral("sig"), QStringLiteral("sigalt"),
        QStringLiteral("nextrow"), QStringLiteral("siginit")};
    return std::find(names.begin(), names.end(), key.toLower()) != names.end();
}

}  // namespace

QString columnIssueMessage(ColumnIssue issue)
{
    switch (issue) {
    case ColumnIssue::None:
        return {};
    case ColumnIssue::ControlCharacter:
        return QStringLiteral(
            "This column name has a line break or control character, so it can't be a field.");
    case ColumnIssue::CaseDuplicate:
        return QStringLiteral(
            "Another column has the same name when case is ignored, so neither can be a field.");
    case ColumnIssue::BuiltInName:
        return QStringLiteral("This column name is a built-in field name, so it can't be a column field.");
    case ColumnIssue::NotOneField:
        return QStringLiteral("Merge would not read this column name as one field.");
    }
    return {};
}

std::vector<MergeToken> scanMergeTokens(const QString &text)
{
    std::vector<MergeToken> tokens;
    QRegularExpressionMatchIterator matches = fieldPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedView(0) == u"{{\\}}")
            continue;
        const QStringView body = match.capturedView(1);
        const text_engine::MergeFieldInfo field = text_engine::inspectMergeField(body.toUtf8().toStdString());

        MergeToken token;
        token.start = static_cast<int>(match.capturedStart(0));
        token.end = static_cast<int>(match.capturedEnd(0));
        token.nested = body.contains(u'{');
        if (field.valid) {
            token.kind = isSpecialKey(QString::fromStdString(field.key)) ? MergeTokenKind::Special
                                                                         : MergeTokenKind::Column;
            token.column = QString::fromStdString(field.name);
            token.prefix = QString::fromStdString(field.prefix);
            token.suffix = QString::fromStdString(field.suffix);
            token.rowOffset = field.rowOffset;
        } else {
            token.kind = MergeTokenKind::Malformed;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool decorationAllowed(const QString &text)
{
    static const QString forbidden = QStringLiteral("[]{}\n\r\u2028\u2029");
    return std::none_of(text.begin(), text.end(), [](QChar c) { return forbidden.contains(c); });
}

std::optional<MergeToken> tokenAt(const std::vector<MergeToken> &tokens, int cursorPos, int anchorPos)
{
    const int lo = std::min(cursorPos, anchorPos);
    const int hi = std::max(cursorPos, anchorPos);
    for (const MergeToken &token : tokens) {
        const bool found
            = lo == hi ? token.start < lo && lo < token.end : token.start <= lo && hi <= token.end;
        if (found)
            return token;
    }
    return std::nullopt;
}

std::pair<int, int> tokenSpan(const std::vector<MergeToken> &tokens, int cursorPos, int anchorPos)
{
    if (cursorPos == anchorPos) {
        if (const std::optional<MergeToken> token = tokenAt(tokens, cursorPos, anchorPos))
            return {token->start, token->end};
        return {cursorPos, cursorPos};
    }
    const int lo = std::min(cursorPos, anchorPos);
    const int hi = std::max(cursorPos, anchorPos);
    std::pair<int, int> span {lo, hi};
    for (const MergeToken &token : tokens) {
        if (token.start < hi && token.end > lo) {
            span.first = std::min(span.first, token.start);
            span.second = std::max(span.second, token.end);
        }
    }
    return span;
}

std::vector<int> classifyColumnNames(
    const std::vector<std::string> &names, const std::vector<MergeProbe> &probes)
{
    std::vector<int> issues(names.size(), static_cast<int>(ColumnIssue::NotOneField));
    std::map<std::string, std::vector<std::size_t>> usable;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        if (nameHasControlByte(name)) {
            issues[i] = static_cast<int>(ColumnIssue::ControlCharacter);
            continue;
        }
        const MergeProbe probe = i < probes.size() ? probes[i] : MergeProbe {};
        const std::string folded = toLowerAscii(name);
        // The merge must read the probe as exactly one field naming the whole column.
        const bool oneField = probe.tokenCount == 1 && probe.kind != 3 && probe.offset == 0
            && probe.length == name.size() + 4 && probe.rowOffset == 0 && probe.key == folded;
        if (!oneField)
            continue;
        if (probe.kind == 1 || probe.kind == 2) {
            issues[i] = static_cast<int>(ColumnIssue::BuiltInName);
            continue;
        }
        issues[i] = static_cast<int>(ColumnIssue::None);
        usable[folded].push_back(i);
    }
    for (const auto &[folded, members] : usable) {
        if (members.size() < 2)
            continue;
        for (std::size_t i : members)
            issues[i] = static_cast<int>(ColumnIssue::CaseDuplicate);
    }
    return issues;
}

bool nameHasControlByte(const std::string &name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::string toLowerAscii(std::string s)
{
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    }
    return s;
}

QString fieldKey(const QString &name)
{
    return QString::fromStdString(toLowerAscii(name.trimmed().toUtf8().toStdString()));
}

QString buildMergeFieldToken(
    const QString &column, const QString &prefix, const QString &suffix, int rowOffset)
{
    QString token = QStringLiteral("{{");
    if (!prefix.isEmpty())
        token += QStringLiteral("[[") + prefix + QStringLiteral("]]");
    token += column;
    if (rowOffset != 0)
        token += QStringLiteral("++") + QString::number(rowOffset);
    if (!suffix.isEmpty())
        token += QStringLiteral("[[") + suffix + QStringLiteral("]]");
    token += QStringLiteral("}}");
    return token;
}

}  // namespace rv::templateeditor
