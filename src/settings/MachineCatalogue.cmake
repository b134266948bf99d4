# The machine catalogue: machine descriptions, plotter version and toolhead,
# the built-in firmware configurations and the standard media sizes, with the
# firmware configuration files and machine pictures they name.
target_sources(rv_settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MachineID.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterConfig.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlotterModels.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterModels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlotterCfgGadget.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterVersion.h
  ${CMAKE_CURRENT_LIST_DIR}/PlotterVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolheadModel.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolheadModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareConfigIndex.h
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareConfigIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvMaterialExtent.h
  ${CMAKE_CURRENT_LIST_DIR}/RvMaterialExtentListModel.h
  ${CMAKE_CURRENT_LIST_DIR}/RvMaterialExtentListModel.cpp
)

set(rv_resources_dir ${CMAKE_SOURCE_DIR}/resources)
set(rv_firmware_dir ${rv_resources_dir}/firmware/configs)
set(rv_firmware_files
  Canvero1824.yaml Canvero1824-RevD.yaml
  Canvero2436.yaml Canvero2436-RevD.yaml
  CanveroVistara.yaml CanveroVistara-RevD.yaml
  Ovoline.yaml aqn.yaml Scriveno_Config.yaml)
list(TRANSFORM rv_firmware_files PREPEND ${rv_firmware_dir}/ OUTPUT_VARIABLE rv_firmware_paths)

# The shipped index carries digests of the files above; it is generated from
# the committed template so the digests can never go stale.
set(rv_firmware_index ${CMAKE_CURRENT_BINARY_DIR}/firmware/configs/index.json)
add_custom_command(
  OUTPUT ${rv_firmware_index}
  COMMAND ${CMAKE_COMMAND} -DINDEX_IN=${rv_firmware_dir}/index.json.in -DCONFIG_DIR=${rv_firmware_dir}
          -DINDEX_OUT=${rv_firmware_index} -P ${CMAKE_SOURCE_DIR}/cmake/GenerateFirmwareIndex.cmake
  DEPENDS ${rv_firmware_dir}/index.json.in ${rv_firmware_paths}
          ${CMAKE_SOURCE_DIR}/cmake/GenerateFirmwareIndex.cmake
  COMMENT "Generating the firmware configuration index"
  VERBATIM)
set_source_files_properties(${rv_firmware_index} PROPERTIES
  GENERATED TRUE QT_RESOURCE_ALIAS firmware/configs/index.json)

set(rv_machine_pictures
  ${rv_resources_dir}/images/Canvero1824.svg
  ${rv_resources_dir}/images/Canvero2436.svg
  ${rv_resources_dir}/images/Canvero2472.svg
  ${rv_resources_dir}/images/aquellon_rvsvg_1_bot.svg
  ${rv_resources_dir}/images/aquellon_rvsvg_1_top.svg
  # The preview's axes labels (make_axes_pictures.py draws them).
  ${rv_resources_dir}/images/ABaxes_pos.png
  ${rv_resources_dir}/images/XYaxes_pos.png)

# For a static library Qt builds the resources as an object library that every
# linking executable pulls in, so ":/firmware/configs" resolves without
# Q_INIT_RESOURCE.
qt_add_resources(rv_settings rv_machine_catalogue
  PREFIX /
  BASE ${rv_resources_dir}
  FILES ${rv_firmware_paths} ${rv_firmware_index} ${rv_machine_pictures})
