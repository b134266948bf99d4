# QML files compiled into the application's resources, relative to qml/.
set(RV_QML_FILES
  main.qml
  components/LoadingProgressDialog.qml
  components/UpdateWindow.qml
)
