// Whether work would be lost: the two flags the interface reads before it
// quits, replaces or reloads documents, and the questions it asks.
#include <QMetaMethod>
#include <QMetaProperty>

#include "document/DocumentTemplates.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::project {

void ProjectFileManager::setUnsavedChanges(bool unsaved)
{
    // Signals go out only on a real change, so repeated edits don't notify the interface again.
    if (m_hasUnsavedChanges == unsaved)
        return;
    m_hasUnsavedChanges = unsaved;
    emit unsavedChangesChanged();
}

// Kept apart from m_hasUnsavedChanges: this flag drives the replace, reload and clipboard
// questions below.
void ProjectFileManager::setUnsavedAuthoredWork(bool unsaved)
{
    if (m_hasUnsavedAuthoredWork == unsaved)
        return;
    m_hasUnsavedAuthoredWork = unsaved;
    emit hasUnsavedAuthoredWorkChanged();
}

// The settings, tool library and converter should be set before the first call: one that is null
// then is passed over, and later calls return at once. Without that guard a second call would
// connect everything twice.
void ProjectFileManager::connectStateTracking()
{
    if (m_stateTrackingConnected)
        return;
    if (m_settings) {
        // The slot is found by its text, so renaming onProjectStateChanged means changing this
        // string too; the compiler won't notice a mismatch.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onProjectStateChanged()"));
        // The tracked settings come from the profile descriptors, so one added there is followed
        // without a change here.
        for (const rv::tools::ProfileSettingDescriptor &row :
            rv::tools::RvProfileManager::settingDescriptors()) {
            const QMetaProperty property = rv::tools::ProfileSettingValues::propertyFor(m_settings, row.key);
            // A setting without a matching property or notify signal is passed over, and changing
            // it doesn't mark the project.
            if (property.isValid() && property.hasNotifySignal())
                connect(m_settings, property.notifySignal(), this, slot);
        }
    }
    if (m_toolLibrary) {
        connect(m_toolLibrary, &rv::tools::RvToolLibrary::selectedPaletteIDChanged, this,
            &ProjectFileManager::onProjectStateChanged);
        connect(m_toolLibrary, &rv::tools::RvToolLibrary::selectedGroupingIDChanged, this,
            &ProjectFileManager::onProjectStateChanged);
    }
    if (m_converter) {
        connect(m_converter, &rv::document::svgConverter::layoutRestored, this,
            &ProjectFileManager::onProjectStateChanged);
        connect(m_converter, &rv::document::svgConverter::templateApplied, this,
            &ProjectFileManager::onTemplateApplied);
        connect(m_converter, &rv::document::svgConverter::documentOpened, this,
            &ProjectFileManager::onDocumentOpened);
        connect(m_converter, &rv::document::svgConverter::newSvgOpened, this,
            &ProjectFileManager::onDocumentLoaded);
    }
    m_stateTrackingConnected = true;
}

void ProjectFileManager::onProjectStateChanged()
{
    // A save or load in progress sets its own end state.
    if (m_busy)
        return;
    setUnsavedChanges(true);
}

// Unlike onProjectStateChanged, this takes effect even while a save or load is running.
void ProjectFileManager::markUnsaved()
{
    setUnsavedChanges(true);
}

// Leaves m_hasUnsavedAuthoredWork as it is.
void ProjectFileManager::clearUnsaved()
{
    setUnsavedChanges(false);
}

// Raises both flags without looking at m_busy.
void ProjectFileManager::onTemplateApplied()
{
    setUnsavedAuthoredWork(true);
    setUnsavedChanges(true);
}

void ProjectFileManager::onDocumentOpened()
{
    setUnsavedAuthoredWork(false);
}

// Can only lower the flag, and only when the converter holds no template models, so loading a
// drawing doesn't hide template work that is still there.
void ProjectFileManager::onDocumentLoaded()
{
    if (m_hasUnsavedAuthoredWork && m_converter && m_converter->documentTemplates().models().empty())
        setUnsavedAuthoredWork(false);
}

bool ProjectFileManager::replaceNeedsConfirmation() const
{
    // Checked first, so the skip setting below can't silence the question when authored work would
    // be lost.
    if (m_hasUnsavedAuthoredWork)
        return true;
    if (!m_converter)
        return false;
    const QString loaded = m_converter->inputFileName();
    // The literal name Unassigned counts as no document, just like an empty name: a loaded
    // drawing.svg asks, Unassigned doesn't.
    const bool hasDocument = !loaded.isEmpty() && loaded != QLatin1String("Unassigned");
    const bool skip = m_settings && m_settings->skipPictorineLoadConfirmation();
    return hasDocument && !skip;
}

// Refusal comes before any question, and a template warning before the general one. With authored
// work but no applied template, reloading all files gives ReplaceConfirm, while reloading the
// active file gives None.
ProjectFileManager::ReplacePrompt ProjectFileManager::reloadPrompt(bool allFiles) const
{
    if (!m_converter)
        return ReplacePrompt::None;
    if (allFiles) {
        if (!m_converter->canReloadAllFromDisk())
            return ReplacePrompt::Refused;
        if (m_converter->anyHasAppliedTemplate())
            return ReplacePrompt::TemplateWarning;
        return m_hasUnsavedAuthoredWork ? ReplacePrompt::ReplaceConfirm : ReplacePrompt::None;
    }
    if (!m_converter->canReloadFromDisk(m_converter->activeFileIndex()))
        return ReplacePrompt::Refused;
    return m_converter->activeHasAppliedTemplate() ? ReplacePrompt::TemplateWarning : ReplacePrompt::None;
}

ProjectFileManager::ReplacePrompt ProjectFileManager::clipboardOpenPrompt()
{
    // Drops a confirmation left from an earlier attempt, so it can't answer for this one.
    m_clipboardOpenConfirmed = false;
    return m_converter && m_converter->activeHasAppliedTemplate() ? ReplacePrompt::TemplateWarning
                                                                  : ReplacePrompt::None;
}

void ProjectFileManager::confirmClipboardOpen()
{
    m_clipboardOpenConfirmed = true;
}

// Uses the confirmation up, which is why it isn't const. After confirmClipboardOpen the first call
// returns false, and a second call depends on m_hasUnsavedAuthoredWork again.
bool ProjectFileManager::clipboardReplaceNeedsConfirmation()
{
    if (m_clipboardOpenConfirmed) {
        m_clipboardOpenConfirmed = false;
        return false;
    }
    return m_hasUnsavedAuthoredWork;
}

}  // namespace rv::project
