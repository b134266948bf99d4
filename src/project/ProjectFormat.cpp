/*
 * Maps the features a project uses to the lowest bundle version that can hold them, names the
 * document modes and tests document ids. The functions keep no state and don't call each other.
 */
#include "project/ProjectFormat.h"

#include <QRegularExpression>

#include <array>

namespace rv::project {

int formatVersionForFeatures(const ProjectFormatFeatures &f)
{
    // The tests run from the highest version down, so the first hit settles it: with both schema3
    // and editor set the answer is 8, not 6.
    if (f.tct2)
        return 9;
    if (f.schema3)
        return 8;
    if (f.schema2)
        return 7;
    if (f.editor)
        return 6;
    if (f.rescale)
        return 5;
    // Overflow 4 lays text over several pages, which version 3 can't describe.
    const bool base = f.textOverflow < 4 && f.activeDocument == 1 && f.activeDocumentPage == 1
        && f.baseSeed == 0 && f.nonFlow && !f.flowDigest && !f.seeds && !f.flowStartWords;
    // One value off its default is enough for 4: baseSeed 7 with all else plain gives 4, not 3.
    return base ? 3 : 4;
}

QString documentModeName(int mode)
{
    static constexpr std::array<const char *, 5> kNames {
        "SingleFile", "FileBatch", "MergeBatch", "FlowDocument", "FlowMerge"};
    if (mode < 0 || mode >= static_cast<int>(kNames.size()))
        return {};
    return QString::fromLatin1(kNames[static_cast<std::size_t>(mode)]);
}

bool isPlainDocumentId(const QString &docId)
{
    constexpr int kMaxLength = 128;
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return !docId.isEmpty() && docId.size() <= kMaxLength && kPlain.match(docId).hasMatch()
        && !docId.contains(QLatin1String(".."));
}

}  // namespace rv::project
