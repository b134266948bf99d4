# QML files compiled into the application's resources, relative to qml/.
set(RV_QML_FILES
  main.qml
  components/LoadingProgressDialog.qml
  components/UpdateWindow.qml
  # Shared controls and the theme.
  components/JComboBoxHover.qml
  controls/JDialogFooter.qml
  components/JDialogButtonHover.qml
  components/JFileBreadcrumb.qml
  components/JFileDialogRow.qml
  components/JFolderDialog.qml
  components/JMenu.qml
  components/JMessageDialog.qml
  components/JSaveFileDialog.qml
  components/JModalWindow.qml
  components/JSizeFieldHover.qml
  components/JSpinBox.qml
  components/JText.qml
  components/JToolButton.qml
  components/JUnderlineTab.qml
  components/JToolTip.qml
  components/Theme.qml
  # Network discovery.
  components/JDiscoveredPlottersList.qml
  # Opening one document: the grouping questions.
  dialogs/JGroupingLimitDialog.qml
  dialogs/JGroupingHardLimitDialog.qml
  # Opening documents: the one route every open takes, its replace question,
  # the reload from disk and the note on files of different sizes.
  components/JDocumentOpenRoute.qml
  dialogs/JReplaceDocumentDialog.qml
  dialogs/JReloadFromDiskDialog.qml
  dialogs/JMixedFileSizesDialog.qml
)
# The theme is a singleton. The module's own qmldir lists it for the files
# at the root; components/qmldir does the same for every directory import of
# "components" (and for the files inside it).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/components/Theme.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
# Other files the QML needs at run time, relative to qml/.
set(RV_QML_RESOURCES
  components/qmldir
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

# Settings profiles, the generation options panel and their rich tooltips.
list(APPEND RV_QML_FILES
  panels/GenerationChoice.qml
  panels/GenerationToggle.qml
  panels/JChangeSummaryTable.qml
  panels/JGenerationPanel.qml
  panels/JParkHeightWarning.qml
  panels/JProfileSelector.qml
  panels/JProfileSwitchDialog.qml
  panels/JSaveProfileDialog.qml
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
  panels/JMainViews.qml
  panels/JPrepareView.qml
  panels/JSettingsPanel.qml
  panels/JToolSettings.qml
  panels/JToolsView.qml
  tooltips/content/ShowMachineControlTab.qml
  tooltips/content/VerifyUploadChecksum.qml
)

# The plotter setup wizard on the generic wizard dialog, with its rich tooltips.
list(APPEND RV_QML_FILES
  components/JWizardDialog.qml
  components/JPlotterSetupWizard.qml
  components/JPlotterSetupWizardNamePage.qml
  components/JPlotterSetupWizardSendPage.qml
  components/JPlotterSetupWizardUsbStatus.qml
  components/JPlotterSetupWizardWifiPage.qml
  tooltips/content/PlotterNotFound.qml
  tooltips/content/WifiVsUsbSpeed.qml
)

# The tool assignment panel, the colour name dialog and the palette panels.
list(APPEND RV_QML_FILES
  components/JColorNameDialog.qml
  components/JColorSettings.qml
  components/JColorSettingsMath.js
  components/JColorSettingsRow.qml
  components/JPaletteColorOverlay.qml
  components/JPaletteEditor.qml
  components/JPaletteGenerator.qml
  components/JPaletteLocationCell.qml
  components/JPaletteMath.js
  components/JPalettePreview.qml
  components/JPaletteRoleLegend.qml
  components/JPaletteSelection.qml
  components/JPaletteSelectionRow.qml
  tooltips/content/PaletteDuplicate.qml
  tooltips/content/PaletteExport.qml
  tooltips/content/PaletteImport.qml
  tooltips/content/PalettePreview.qml
)

# The preview's ruler, status line, page navigator, 3D egg view and its
# keyboard-shortcuts help.
list(APPEND RV_QML_FILES
  components/HorizontalRuler.qml
  components/RulerMath.js
  components/JPreviewStatusText.qml
  components/JPageNavControl.qml
  components/JEggPreview3D.qml
  components/JKeyboardShortcutsContent.qml
  tooltips/content/MergeFileNaming.qml
)

# The tool and toolset form of the Tools view.
list(APPEND RV_QML_FILES
  panels/JToolEditor.qml
  panels/JToolEditorHeights.qml
  panels/JToolEditorIdentity.qml
  panels/JToolEditorMath.js
  panels/JToolEditorMotion.qml
  panels/JToolEditorRefill.qml
  panels/JToolLeaveDialog.qml
  panels/JToolMacroSetup.qml
  panels/JToolNumberField.qml
  panels/JToolSaveDialog.qml
  panels/JToolSwitch.qml
  panels/JZProfilePlot.qml
)

# The Tools view's toolset and tool menus.
list(APPEND RV_QML_FILES
  panels/JPlainMenuItem.qml
  panels/JToolCardMenu.qml
  panels/JToolsetCardMenu.qml
  panels/JToolsetChoiceDialog.qml
  dialogs/JRenameDialog.qml
)

# The preview area: zoom, pan, artwork and margin drags, options, the host's texts.
list(APPEND RV_QML_FILES
  components/BlockingErrorText.js
  components/JPreviewArea.qml
  components/JPreviewArtworkDrag.qml
  components/JPreviewMarginLines.qml
  components/JPreviewOptionsMenu.qml
  components/JPreviewToolbar.qml
  components/PreviewViewMath.js
)

# The setup-sheet dialog and its texts.
list(APPEND RV_QML_FILES
  components/JSetupSheet.qml
  components/JSetupSheetText.js
)

# The G-code, SVG or plot-object file of every open page, written into one folder.
list(APPEND RV_QML_FILES
  components/JPageBatch.qml
)

# The Text view: its cards, the CSV preview, the overflow menu's choices and
# the question a CSV file opened as a document asks.
list(APPEND RV_QML_FILES
  components/TextOverflowOptions.qml
  dialogs/JCsvOpenDialog.qml
  panels/JCsvPreview.qml
  panels/JTextCard.qml
  panels/JTextFontCard.qml
  panels/JTextHandwritingCard.qml
  panels/JTextMergeCard.qml
  panels/JTextPanel.qml
  panels/JTextSignatureCard.qml
  panels/JTextSpacingCard.qml
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/components/TextOverflowOptions.qml
  PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

# The Prepare view's cards for the paper, the artwork and the samples.
list(APPEND RV_QML_FILES
  panels/JArtworkCard.qml
  panels/JCardNumberField.qml
  panels/JCardSwitch.qml
  panels/JPaperCard.qml
  panels/JPrepareCard.qml
  panels/JSamplesCard.qml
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

# The image tool window and its pieces; its styled controls are the module
# "Pictorine.Components.Styled" (components/pictorine/components/styled).
list(APPEND RV_QML_FILES
  components/PictorineWindow.qml
  components/pictorine/components/PTColor.js
  components/pictorine/components/PTExportBar.qml
  components/pictorine/components/PTHeaderBar.qml
  components/pictorine/components/PTHint.qml
  components/pictorine/components/PTPreviewArea.qml
  components/pictorine/components/PTProcessingDialog.qml
  components/pictorine/components/PTSliderRow.qml
  components/pictorine/components/controls/PTColorProcessingSection.qml
  components/pictorine/components/controls/PTDetailTraceSection.qml
  components/pictorine/components/controls/PTImageAdjustmentsSection.qml
  components/pictorine/components/controls/PTInputImageSection.qml
  components/pictorine/components/controls/PTPaperLayoutSection.qml
  components/pictorine/components/controls/PTRenderModeSection.qml
  components/pictorine/components/controls/PTToolConfigSection.qml
  components/pictorine/components/dialogs/PTCustomPaletteDialog.qml
  components/pictorine/components/dialogs/PTErrorDialog.qml
  components/pictorine/components/dialogs/PTWarningDialog.qml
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

# The template editor's window with its left panel and status strip, and the
# entry points: the Text tab's button and the script the File menu shares.
list(APPEND RV_QML_FILES
  templateeditor/JTemplateEditorEntryButton.qml
  templateeditor/JTemplateEditorLeftPanel.qml
  templateeditor/JTemplateEditorStatusStrip.qml
  templateeditor/JTemplateEditorWindow.qml
  templateeditor/TemplateEditorEntry.js
)

# The plotter control card with its companions, the machine page placement,
# the upload dialog with its picker, and the firmware dialogs.
list(APPEND RV_QML_FILES
  components/JConnectionDot.qml
  components/JConnectionErrorBanner.qml
  components/JControlOptInWarningDialog.qml
  components/JFirmwareUpdateDialog.qml
  components/JFirmwareUpdateLink.qml
  components/JFirmwareUpdateNoticeDialog.qml
  components/JPauseInstruction.qml
  components/JPlotProgressBar.qml
  components/JPlotterCard.qml
  components/JPlotterCardButton.qml
  components/JPlotterCardDeleteDialog.qml
  components/JPlotterCardFileList.qml
  components/JPlotterCardText.js
  components/JRestartConfirmDialog.qml
  components/JUSBUploadDialog.qml
  components/JUSBUploadDialogClock.qml
  components/JUSBUploadDialogLauncher.qml
  components/JUploadOverwriteDialog.qml
  components/RVCardView.qml
  panels/JMachinePanel.qml
)

# The Control view with its queue page: the queue panel and its rows, the
# replace, unplotted-batch and margin dialogs.
list(APPEND RV_QML_FILES
  panels/JControlView.qml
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
