# The icon and version information that each Windows program carries:
# tavrin_windows_resources(TARGET DESCRIPTION) builds the icon file once from
# the PNG sizes (16 to 128 as 32-bit bitmaps with alpha, 256 as PNG) and
# gives TARGET a resource script configured for it.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TAVRIN_ICO ${PROJECT_BINARY_DIR}/tavrin-data-processor.ico)
set(TAVRIN_ICON_PNGS)
foreach(size 16 24 32 48 64 72 96 128 256)
  list(APPEND TAVRIN_ICON_PNGS ${PROJECT_SOURCE_DIR}/data/icons/tavrin-data-processor-${size}.png)
endforeach()
add_custom_command(OUTPUT ${TAVRIN_ICO}
                   COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-ico.py ${TAVRIN_ICO} ${TAVRIN_ICON_PNGS}
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-ico.py ${TAVRIN_ICON_PNGS}
                   COMMENT "Packing the icon for Windows")
add_custom_target(tavrin_ico DEPENDS ${TAVRIN_ICO})

function(tavrin_windows_resources target description)
  set(TAVRIN_RC_DESCRIPTION ${description})
  get_target_property(TAVRIN_RC_FILE_NAME ${target} OUTPUT_NAME)
  if(NOT TAVRIN_RC_FILE_NAME)
    set(TAVRIN_RC_FILE_NAME ${target})
  endif()
  string(APPEND TAVRIN_RC_FILE_NAME ".exe")
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS ${TAVRIN_ICO})
  add_dependencies(${target} tavrin_ico)
endfunction()
