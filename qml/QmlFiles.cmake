# QML files compiled into the application's resources, relative to qml/.
set(RV_QML_FILES
  main.qml
  components/LoadingProgressDialog.qml
  components/UpdateWindow.qml
  # Shared controls and the theme.
  components/JComboBoxHover.qml
  components/JDialogButtonHover.qml
  components/JMessageDialog.qml
  components/JModalWindow.qml
  components/JSizeFieldHover.qml
  components/JSpinBox.qml
  components/JText.qml
  components/JToolButton.qml
  components/JToolTip.qml
  components/Theme.qml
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
