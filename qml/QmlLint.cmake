# What the test Qml.LintFindsNoUnknownTypes asks of qmllint over every file
# of qml/ (cmake/RvCheckQmlLint.cmake runs it), and the reasoned exceptions.
#
# It fails on three kinds of finding: a type or module that doesn't resolve,
# an unused import, and an unqualified name (a type or singleton used
# without the import that brings it, or a name taken from an enclosing
# scope the file doesn't declare).

# qmllint's levels. The kinds above come from these four categories; the
# check sorts their messages and leaves the rest of "type" (property lookups
# and type mismatches on objects qmllint can't see) unchecked for now, as it
# does the categories switched off.
set(RV_QMLLINT_LEVELS
  --import warning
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
  --property disable
  --required disable
  --signal disable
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
# - the editor items' "session" is declared as TemplateEditSession inside
#   rv::templateeditor, a spelling qmllint doesn't match to the registered
#   rv::templateeditor::TemplateEditSession (goes when the headers name the
#   namespace).
set(RV_QMLLINT_ALLOWED_MESSAGES
  "^Ambiguous type detected\\. DialogsQuickImpl\\."
  "^Warnings occurred while importing module \"QtQuick\\.Dialogs\\.quickimpl\""
  "^No type found for property \"options\""
  "^No type found for property \"session\"")
