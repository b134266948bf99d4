# Writes the shipped firmware configuration index: the committed template with
# every "sha256" set to the digest of its file and "shared_data_commit" set to
# the SHA-1 of all configuration files in index order. Run at build time, so the
# digests always match the files that ship.
#
#   cmake -DINDEX_IN=<index.json.in> -DCONFIG_DIR=<folder> -DINDEX_OUT=<index.json> -P GenerateFirmwareIndex.cmake
foreach(var INDEX_IN CONFIG_DIR INDEX_OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "GenerateFirmwareIndex: ${var} is not set")
  endif()
endforeach()

file(READ "${INDEX_IN}" index)
string(JSON count LENGTH "${index}" configs)
math(EXPR last "${count} - 1")
set(all_files "")
foreach(i RANGE ${last})
  string(JSON name GET "${index}" configs ${i} file)
  set(path "${CONFIG_DIR}/${name}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "GenerateFirmwareIndex: ${name} is listed but missing")
  endif()
  file(SHA256 "${path}" digest)
  string(JSON index SET "${index}" configs ${i} sha256 "\"${digest}\"")
  file(READ "${path}" content)
  string(APPEND all_files "${content}")
endforeach()
string(SHA1 commit "${all_files}")
string(JSON index SET "${index}" shared_data_commit "\"${commit}\"")
file(WRITE "${INDEX_OUT}" "${index}\n")
