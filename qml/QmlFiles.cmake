# QML files compiled into the application's resources, relative to qml/.
set(RV_QML_FILES
  main.qml
  components/LoadingProgressDialog.qml
  components/UpdateWindow.qml
)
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
  tooltips/content/EjectAtEnd.qml
  tooltips/content/HiddenLineRemoval.qml
  tooltips/content/IndexPaperAtStart.qml
  tooltips/content/PathReordering.qml
  tooltips/content/PreservePathOrientation.qml
  tooltips/content/RandomizeClosedStarts.qml
  tooltips/content/SplitByToolset.qml
)
