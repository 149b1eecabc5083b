# One static library per client folder. A folder's headers are visible only
# to the folder itself and to the libraries that link it, so an include that
# points up the dependency graph does not build.
#   qv_client_library(<target> <folder> [DEPS <libs>...] [EXCLUDE <regex>])
function(qv_client_library target folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;EXTRA" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h
    ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
  if(ARG_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${_src} ${ARG_EXTRA})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  qv_warnings(${target})
endfunction()
