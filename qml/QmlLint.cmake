# What the test Qml.LintFindsNoUnknownTypes asks of qmllint over every file
# of qml/ (cmake/RvCheckQmlLint.cmake runs it), and the reasoned exceptions.
#
# It fails on six kinds of finding: a type or module that doesn't resolve,
# an unused import, an unqualified name (a type or singleton used without
# the import that brings it, or a name taken from an enclosing scope the
# file doesn't declare), a binding to or a lookup of a member that an
# object of the application's types (its C++ classes and QML files) doesn't
# have, a handler of a signal that doesn't exist or with more parameters
# than the signal gives, and a required property left unset.

# qmllint's levels. Qt 6.4 files the kinds above under these seven
# categories without regard to their names (a missing property under
# "type", a missing signal under "unqualified"), so the check sorts the
# messages by their text and leaves the rest unchecked for now: type
# mismatches and lookups on Qt's own types, whose qmltypes miss members,
# as it does the categories switched off.
set(RV_QMLLINT_LEVELS
  --import warning
  --property warning
  --required warning
  --signal warning
  --type warning
  --unqualified warning
  --unused-imports warning
  --alias disable
  --compiler disable
  --controls-sanity disable
  --deferred-property-id disable
  --deprecated disable
  --inheritance-cycle disable
  --multiline-strings disable
  --multiple-attached-objects disable
  --plugin disable
  --with disable)

# Every name a file reads without qualifying it must be its own: a property,
# an id of the file (its delegates and inner components see those through
# "pragma ComponentBehavior: Bound"), or a role or index a delegate declares
# as a required property. Qt 6.4's Loader refuses a component bound so: a
# Loader's item takes what it reads through Binding and Connections on the
# Loader instead. The one exception is Qt Quick's StandardKey, which Qt
# 6.4's qmltypes don't describe.
set(RV_QMLLINT_UNQUALIFIED_NAMES
  StandardKey)

# Messages of the unknown-type kind that are not ours to mend, as regular
# expressions:
# - Qt 6.4's QtQuick.Dialogs.quickimpl (the file dialog rows import it)
#   lists its types twice in its qmltypes;
# - QtQuick.Dialogs' "options" flags have no type in its qmltypes;
# - the editor items' "session", and the members of the tool library and
#   the editing session whose types are spelled inside their namespace
#   (RvToolModel, StrokeEditController, ...), name a type qmllint doesn't
#   match to the one registered with its namespace; spelling the namespace
#   would change those classes' QML surface (goes when the surface may);
# - Qt 6.4's qmllint knows no "qulonglong" (the editing session's revision)
#   and no list of objects as a property's type (the queue's jobs).
set(RV_QMLLINT_ALLOWED_MESSAGES
  "^Ambiguous type detected\\. DialogsQuickImpl\\."
  "^Warnings occurred while importing module \"QtQuick\\.Dialogs\\.quickimpl\""
  "^No type found for property \"options\""
  "^No type found for property \"session\""
  "^Type \"(RvCombinedPaletteProxyModel|RvDefaultPalettesModel|RvPaletteWrapper|RvTool|RvToolAssignmentManager|RvToolGrouping|RvToolGroupingModel|RvToolModel|RvUserPalettesModel|StrokeEditController)\" of property \"[A-Za-z]+\" not found\\."
  "^Type \"qulonglong\" of property \"revision\" not found\\."
  "^Type \"QList<rv::queue::RvVantorJob\\*>\" of property \"(pendingJobs|failedJobs)\" not found\\.")
