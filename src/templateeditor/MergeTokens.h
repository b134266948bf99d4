#pragma once

// The merge fields of an edited text as the text engine's merge reads them:
// every field body goes through the engine's own parser, so the positions
// and kinds shown in the editor are the ones the merge uses.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv::templateeditor {

enum class MergeTokenKind : int { Column = 0, Special = 1, Malformed = 2 };

struct MergeToken
{
    // UTF-16 offsets of the first "{" and just after the last "}".
    int start = 0;
    int end = 0;
    MergeTokenKind kind = MergeTokenKind::Column;
    // As written, trimmed; the three texts are empty when malformed.
    QString column;
    QString prefix;
    QString suffix;
    int rowOffset = 0;
    // The body holds "{".
    bool nested = false;

    bool operator==(const MergeToken &) const = default;
};

// How the merge read the probe "{{" + name + "}}" of one CSV column.
struct MergeProbe
{
    int tokenCount = 0;
    // The merge's kind of the first field: 0 column, 1 next row, 2 signature
    // field, 3 malformed.
    int kind = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    int rowOffset = 0;
    std::string key;
};

// Why a CSV column can't be used as a field.
enum class ColumnIssue : int {
    None = 0,
    ControlCharacter = 1,
    CaseDuplicate = 2,
    BuiltInName = 3,
    NotOneField = 4
};

// The reason the field panel shows; empty for None.
QString columnIssueMessage(ColumnIssue issue);

// Every field of the text in order; "{{\}}" is no field.
std::vector<MergeToken> scanMergeTokens(const QString &text);

// False when the text holds a bracket, a brace or a line break of any kind.
bool decorationAllowed(const QString &text);

// The field at a caret (strictly inside), or the one enclosing a selection.
std::optional<MergeToken> tokenAt(const std::vector<MergeToken> &tokens, int cursorPos, int anchorPos);
// The range an insertion at the caret or selection replaces: never part of a
// field.
std::pair<int, int> tokenSpan(const std::vector<MergeToken> &tokens, int cursorPos, int anchorPos);

// One ColumnIssue code per name; probe i belongs to name i, a missing probe
// counts as one that found no field.
std::vector<int> classifyColumnNames(
    const std::vector<std::string> &names, const std::vector<MergeProbe> &probes);

// A byte below 0x20 or 0x7F: such a name can't be a field. Bytes of UTF-8
// sequences are no control characters.
bool nameHasControlByte(const std::string &name);

// Folds the bytes A to Z only, as the merge compares keys.
std::string toLowerAscii(std::string s);
// Names denote the same field exactly when their keys are equal.
QString fieldKey(const QString &name);

// A field from its parts; the column goes in as passed.
QString buildMergeFieldToken(
    const QString &column, const QString &prefix, const QString &suffix, int rowOffset);

}  // namespace rv::templateeditor
