/*
 * Limits the length of names read from files and returns names within the limit unchanged.
 */
#include "tools/StoredNames.h"

#include "tools/LogCategories.h"

namespace rv::tools {

QString boundedStoredName(const QString &name, const char *kind)
{
    if (name.size() <= kMaxStoredNameLength)
        return name;
    // Lengths count UTF-16 units: a name of 250 is cut to 200, or to 199 when unit 200 is the
    // first half of a pair.
    qsizetype end = kMaxStoredNameLength;
    // A surrogate pair stays whole.
    if (name.at(end - 1).isHighSurrogate())
        --end;
    const QString bounded = name.left(end);
    qCWarning(logTools).noquote() << QStringLiteral("%1 name of %2 characters shortened to %3: \"%4\"")
                                         .arg(QLatin1String(kind))
                                         .arg(name.size())
                                         .arg(bounded.size())
                                         .arg(bounded);
    return bounded;
}

}  // namespace rv::tools
