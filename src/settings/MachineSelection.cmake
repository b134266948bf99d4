# The current machine and the machine selection, unit formatting and the
# Z-field labels.
target_sources(rv_settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlotterConfigManager.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterConfigManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionManager.h
  ${CMAKE_CURRENT_LIST_DIR}/VersionManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MachineVersionListModel.h
  ${CMAKE_CURRENT_LIST_DIR}/MachineVersionListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaSizeText.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaSizeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnitFormatter.h
  ${CMAKE_CURRENT_LIST_DIR}/UnitFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZFieldLabels.h
  ${CMAKE_CURRENT_LIST_DIR}/ZFieldLabels.cpp
)
