# QML files compiled into the application's resources, relative to qml/.
set(RV_QML_FILES
  main.qml
  document/LoadingProgressDialog.qml
  shell/UpdateWindow.qml
  # Shared controls and the theme.
  controls/JComboBoxHover.qml
  controls/JDialogFooter.qml
  controls/JDialogButtonHover.qml
  plotter/JFileBreadcrumb.qml
  controls/JFileDialogRow.qml
  controls/JFolderDialog.qml
  controls/JMadeOnFirstShow.qml
  controls/JMenu.qml
  controls/JMenuItem.qml
  controls/JMessageDialog.qml
  controls/JQuestionDialog.qml
  controls/JSaveFileDialog.qml
  controls/JModalWindow.qml
  controls/JSizeFieldHover.qml
  controls/JSpinBox.qml
  controls/JText.qml
  controls/JToolButton.qml
  controls/JUnderlineTab.qml
  controls/JToolTip.qml
  controls/Theme.qml
  # Network discovery.
  plotter/JDiscoveredPlottersList.qml
  # Opening one document: the grouping questions.
  document/JGroupingLimitDialog.qml
  document/JGroupingHardLimitDialog.qml
  # Opening documents: the one route every open takes, its replace question,
  # the reload from disk and the note on files of different sizes, and those
  # dialogs as the main window holds them.
  document/JDocumentDialogs.qml
  document/JDocumentOpenRoute.qml
  document/JReplaceDocumentDialog.qml
  document/JReloadFromDiskDialog.qml
  document/JMixedFileSizesDialog.qml
)
# The theme is a singleton. The module's qmldir lists it for every file that
# imports the module; controls/qmldir does the same for the files inside
# "controls", which see their folder first, as text/qmldir does for the text
# overflow options.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/controls/Theme.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/shell/JMainWindowHandle.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
# Other files the QML needs at run time, relative to qml/.
set(RV_QML_RESOURCES
  controls/qmldir
  text/qmldir
)

# Sets <out> to the absolute paths of the given files (relative to qml/) and
# gives each its path below qml/ as its resource alias, for the folder that
# calls it.
set(RV_QML_DIR ${CMAKE_CURRENT_LIST_DIR})
function(rv_qml_resource_paths out)
  set(paths)
  foreach(file IN LISTS ARGN)
    set_source_files_properties(${RV_QML_DIR}/${file} PROPERTIES QT_RESOURCE_ALIAS ${file})
    list(APPEND paths ${RV_QML_DIR}/${file})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Settings profiles, the generation options panel and their rich tooltips,
# and the main window's messages for failed saves.
list(APPEND RV_QML_FILES
  document/GenerationChoice.qml
  document/GenerationToggle.qml
  controls/JChangeSummaryTable.qml
  document/JGenerationPanel.qml
  settings/JFailedSaveMessages.qml
  settings/JParkHeightWarning.qml
  settings/JProfileSelector.qml
  settings/JProfileSwitchDialog.qml
  settings/JSaveProfileDialog.qml
  tooltips/JRichToolTip.qml
  tooltips/RichTooltipContent.qml
  tooltips/content/ConnectNearbyEnds.qml
  tooltips/content/ConnectionErrorCodes.qml
  tooltips/content/EjectAtEnd.qml
  tooltips/content/HiddenLineRemoval.qml
  tooltips/content/IndexPaperAtStart.qml
  tooltips/content/PathReordering.qml
  tooltips/content/PreservePathOrientation.qml
  tooltips/content/RandomizeClosedStarts.qml
  tooltips/content/SplitByToolset.qml
)

# The main window's views: Prepare with its tool settings card, Tools and
# Settings.
list(APPEND RV_QML_FILES
  shell/JMainViews.qml
  shell/JMainWindowContents.qml
  shell/JMainWindowHandle.qml
  document/JPrepareView.qml
  settings/JSettingsPanel.qml
  tools/JToolSettings.qml
  tools/JToolsView.qml
  tooltips/content/ShowMachineControlTab.qml
  tooltips/content/VerifyUploadChecksum.qml
)

# The plotter setup wizard on the generic wizard dialog, with its rich tooltips.
list(APPEND RV_QML_FILES
  controls/JWizardDialog.qml
  plotter/JPlotterSetupWizard.qml
  plotter/JPlotterSetupWizardNamePage.qml
  plotter/JPlotterSetupWizardSendPage.qml
  plotter/JPlotterSetupWizardUsbStatus.qml
  plotter/JPlotterSetupWizardWifiPage.qml
  tooltips/content/PlotterNotFound.qml
  tooltips/content/WifiVsUsbSpeed.qml
)

# The tool assignment panel, the colour name dialog and the palette panels.
list(APPEND RV_QML_FILES
  tools/JColorNameDialog.qml
  tools/JColorSettings.qml
  tools/JColorSettingsMath.js
  tools/JColorSettingsRow.qml
  tools/JPaletteColorOverlay.qml
  tools/JPaletteEditor.qml
  tools/JPaletteGenerator.qml
  tools/JPaletteLocationCell.qml
  tools/JPaletteMath.js
  tools/JPalettePreview.qml
  tools/JPaletteRoleLegend.qml
  tools/JPaletteSelection.qml
  tools/JPaletteSelectionRow.qml
  tooltips/content/PaletteDuplicate.qml
  tooltips/content/PaletteExport.qml
  tooltips/content/PaletteImport.qml
  tooltips/content/PalettePreview.qml
)

# The preview's ruler, status line, page navigator, 3D egg view and its
# keyboard-shortcuts help.
list(APPEND RV_QML_FILES
  preview/HorizontalRuler.qml
  preview/RulerMath.js
  preview/JPreviewStatusText.qml
  preview/JPageNavControl.qml
  preview/JEggPreview3D.qml
  preview/JKeyboardShortcutsContent.qml
  tooltips/content/MergeFileNaming.qml
)

# The tool and toolset form of the Tools view.
list(APPEND RV_QML_FILES
  tools/JToolEditor.qml
  tools/JToolEditorHeights.qml
  tools/JToolEditorIdentity.qml
  tools/JToolEditorMath.js
  tools/JToolEditorMotion.qml
  tools/JToolEditorRefill.qml
  tools/JToolLeaveDialog.qml
  tools/JToolMacroSetup.qml
  tools/JToolNumberField.qml
  tools/JToolSaveDialog.qml
  tools/JToolSwitch.qml
  tools/JZProfilePlot.qml
)

# The Tools view's toolset and tool menus.
list(APPEND RV_QML_FILES
  controls/JPlainMenuItem.qml
  tools/JToolCardMenu.qml
  tools/JToolsetCardMenu.qml
  tools/JToolsetChoiceDialog.qml
  controls/JRenameDialog.qml
)

# The preview area: zoom, pan, artwork and margin drags, options, the host's
# texts, and the host that holds it in the main window, inline or popped out.
list(APPEND RV_QML_FILES
  document/BlockingErrorText.js
  preview/JPreviewArea.qml
  preview/JPreviewHost.qml
  preview/JPreviewArtworkDrag.qml
  preview/JPreviewMarginLines.qml
  preview/JPreviewOptionsMenu.qml
  preview/JPreviewToolbar.qml
  preview/PreviewViewMath.js
)

# The setup-sheet dialog and its texts.
list(APPEND RV_QML_FILES
  document/JSetupSheet.qml
  document/JSetupSheetText.js
)

# The G-code, SVG or plot-object file of every open page, written into one folder.
list(APPEND RV_QML_FILES
  document/JPageBatch.qml
)

# The Text view: its cards, the CSV preview, the overflow menu's choices and
# the question a CSV file opened as a document asks.
list(APPEND RV_QML_FILES
  text/TextOverflowOptions.qml
  document/JCsvOpenDialog.qml
  text/JCsvPreview.qml
  text/JTextCard.qml
  text/JTextFontCard.qml
  text/JTextHandwritingCard.qml
  text/JTextMergeCard.qml
  text/JTextPanel.qml
  text/JTextSignatureCard.qml
  text/JTextSpacingCard.qml
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/text/TextOverflowOptions.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

# The Prepare view's cards for the paper, the artwork and the samples.
list(APPEND RV_QML_FILES
  document/JArtworkCard.qml
  document/JCardNumberField.qml
  document/JCardSwitch.qml
  document/JPaperCard.qml
  document/JPrepareCard.qml
  document/JSamplesCard.qml
)

# The template editor's merge fields: the panel, the Insert Field popover
# with its Before and After fields, their plain-text tooltips and the warning badge.
list(APPEND RV_QML_FILES
  templateeditor/JTemplateDecorationField.qml
  templateeditor/JTemplateFieldToolTip.qml
  templateeditor/JTemplateFieldsPanel.qml
  templateeditor/JTemplateInsertFieldPopover.qml
  templateeditor/JTemplateWarningBadge.qml
)

# The template editor's font picker.
list(APPEND RV_QML_FILES
  templateeditor/JTemplateFontCombo.qml
)

# The template editor's canvas: the page area with its box layers, the
# selection handles and the in-place text editor, and the zoom row's icons.
list(APPEND RV_QML_FILES
  templateeditor/JTemplateBoxLayer.qml
  templateeditor/JTemplateEditorCanvas.qml
  templateeditor/JTemplateSelectionHandles.qml
  templateeditor/JTemplateTextEditor.qml
)
list(APPEND RV_QML_RESOURCES
  images/zoom_in.svg
  images/zoom_out.svg
)

# The image tool window and its pieces, and the host that holds it in the
# main window; its styled controls are the module
# "Pictorine.Components.Styled" (imagetool/styled).
list(APPEND RV_QML_FILES
  imagetool/JImageToolHost.qml
  imagetool/PictorineWindow.qml
  imagetool/PTColor.js
  imagetool/PTExportBar.qml
  imagetool/PTHeaderBar.qml
  imagetool/PTHint.qml
  imagetool/PTPreviewArea.qml
  imagetool/PTProcessingDialog.qml
  imagetool/PTSliderRow.qml
  imagetool/sections/PTColorProcessingSection.qml
  imagetool/sections/PTDetailTraceSection.qml
  imagetool/sections/PTImageAdjustmentsSection.qml
  imagetool/sections/PTInputImageSection.qml
  imagetool/sections/PTPaperLayoutSection.qml
  imagetool/sections/PTRenderModeSection.qml
  imagetool/sections/PTToolConfigSection.qml
  imagetool/dialogs/PTCustomPaletteDialog.qml
  imagetool/dialogs/PTErrorDialog.qml
  imagetool/dialogs/PTWarningDialog.qml
)

# The template editor's inspector and text formatting panels, their icon
# button, and the icons of the editor's panels: most at "qrc:/qml/images/…",
# the rotate pair at "qrc:/images/…" (rv_add_editor_icons adds both).
list(APPEND RV_QML_FILES
  templateeditor/JTemplateEditorInspector.qml
  templateeditor/JTemplateIconButton.qml
  templateeditor/JTemplateTextFormatting.qml
  templateeditor/TemplateSizeFieldEscape.js
)
set(RV_EDITOR_ICONS
  images/align_horizontal_center.svg
  images/align_horizontal_left.svg
  images/align_horizontal_right.svg
  images/align_vertical_bottom.svg
  images/align_vertical_center.svg
  images/align_vertical_top.svg
  images/edit_document.svg
  images/format_align_center.svg
  images/format_align_left.svg
  images/format_align_right.svg
  images/horizontal_distribute.svg
  images/redo.svg
  images/swap.svg
  images/text_fields.svg
  images/text_format.svg
  images/undo.svg
  images/vertical_distribute.svg
)
set(RV_EDITOR_ROTATE_ICONS
  images/rotate_ccw.svg
  images/rotate_cw.svg
)
function(rv_add_editor_icons target)
  list(TRANSFORM RV_EDITOR_ICONS PREPEND ${RV_QML_DIR}/ OUTPUT_VARIABLE icons)
  list(TRANSFORM RV_EDITOR_ROTATE_ICONS PREPEND ${RV_QML_DIR}/ OUTPUT_VARIABLE rotate_icons)
  qt_add_resources(${target} "rv_editor_icons" PREFIX /qml BASE ${RV_QML_DIR} FILES ${icons})
  qt_add_resources(${target} "rv_editor_rotate_icons" PREFIX / BASE ${RV_QML_DIR} FILES ${rotate_icons})
endfunction()

# The template editor's window with its left panel and status strip, the
# entry points: the Text tab's button and the script the File menu shares,
# and the host that holds the window in the main window.
list(APPEND RV_QML_FILES
  templateeditor/JTemplateEditorHost.qml
  templateeditor/JTemplateEditorEntryButton.qml
  templateeditor/JTemplateEditorLeftPanel.qml
  templateeditor/JTemplateEditorStatusStrip.qml
  templateeditor/JTemplateEditorWindow.qml
  templateeditor/TemplateEditorEntry.js
)

# The plotter control card with its companions, the machine page placement,
# the upload dialog with its picker, and the firmware dialogs.
list(APPEND RV_QML_FILES
  plotter/JConnectionDot.qml
  plotter/JConnectionErrorBanner.qml
  plotter/JControlOptInWarningDialog.qml
  plotter/JFirmwareUpdateDialog.qml
  plotter/JFirmwareUpdateLink.qml
  plotter/JFirmwareUpdateNoticeDialog.qml
  plotter/JPauseInstruction.qml
  plotter/JPlotProgressBar.qml
  plotter/JPlotterCard.qml
  plotter/JPlotterCardButton.qml
  plotter/JPlotterCardDeleteDialog.qml
  plotter/JPlotterCardFileList.qml
  plotter/JPlotterCardText.js
  plotter/JRestartConfirmDialog.qml
  plotter/JUSBUploadDialog.qml
  plotter/JUSBUploadDialogClock.qml
  plotter/JUSBUploadDialogLauncher.qml
  plotter/JUploadOverwriteDialog.qml
  controls/RVCardView.qml
  plotter/JMachinePanel.qml
)

# The Control view with its queue page: the queue panel and its rows, the
# replace, unplotted-batch and margin dialogs, and those dialogs as the main
# window holds them.
list(APPEND RV_QML_FILES
  plotter/JControlView.qml
  queue/JQueueDialogs.qml
  queue/JQueueJobRow.qml
  queue/JQueueMarginDialog.qml
  queue/JQueuePanel.qml
  queue/JQueueReplaceDialog.qml
  queue/JQueueUnplottedBatchDialog.qml
  queue/QueueText.js
)

# The plotter link's notices and the plotters found on the network: the
# address and new-model questions, the scan pop-up and the plotter selector;
# the typed address and the link that comes up from a known address.
list(APPEND RV_QML_FILES
  plotter/JNewPlotterDetectedDialog.qml
  plotter/JPlotterAddressEntry.qml
  plotter/JPlotterScanPopup.qml
  plotter/JPlotterSelector.qml
  plotter/JWifiAddressChangedDialog.qml
  plotter/JWifiLinkStarter.qml
  plotter/PlotterAddress.js
  plotter/PlotterEntryText.js
)

# The plotter's dialogs as the main window holds them, with the setup wizard's
# loader, and the defaults a change of machine brings.
list(APPEND RV_QML_FILES
  plotter/JMachineDefaults.qml
  plotter/JPlotterDialogs.qml
)

# The G-code save as the main window holds it: the save dialog, the page
# batches, the rendered exports and the setup sheet; and the bar with the
# save's button under the views.
list(APPEND RV_QML_FILES
  document/JGenerationDialogs.qml
  document/JProcessBar.qml
)

# The main window's menu bar, its toast, the support bundle's save, and what
# keeps a shown dialog in the modal registry.
list(APPEND RV_QML_FILES
  shell/JMainMenuBar.qml
  shell/JModalRegistration.qml
  shell/JSupportBundleSave.qml
  shell/JToast.qml
)

# The project's dialogs as the main window holds them: the save, the
# unsaved-work questions and the open with its machine and changes questions.
list(APPEND RV_QML_FILES
  project/JProjectDialogs.qml
)
