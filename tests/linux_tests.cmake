# The tests of the Linux build beyond the units': the converter's own
# process, then (with Qt) the real widgets and the real program on displays.
tavrin_test(examples_test examples_test.cpp)
target_link_libraries(examples_test PRIVATE convert_cli)  # the converter's worked examples, run
target_compile_definitions(examples_test PRIVATE TAVRIN_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
                                                TAVRIN_README="${PROJECT_SOURCE_DIR}/README.md"
                                                TAVRIN_DOCS_DIR="${PROJECT_SOURCE_DIR}/docs")
add_test(NAME convert_needs_no_toolkit
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/no_toolkit_test.sh $<TARGET_FILE:tavrin-convert>)
# The nuclide data file's rules, read from the source tree.
tavrin_test(nuclide_data_test nuclides/nuclide_data_test.cpp)
target_compile_definitions(nuclide_data_test PRIVATE TAVRIN_NUCLIDE_DATA="${PROJECT_SOURCE_DIR}/data/nuclides.tsv")
tavrin_test(hostile_inputs_test cli/hostile_inputs_test.cpp LOCK dev_full)
target_link_libraries(hostile_inputs_test PRIVATE convert_cli)
target_compile_definitions(hostile_inputs_test PRIVATE TAVRIN_CONVERT="$<TARGET_FILE:tavrin-convert>")
add_dependencies(hostile_inputs_test tavrin-convert)
tavrin_test(safe_output_test cli/safe_output_test.cpp)
target_link_libraries(safe_output_test PRIVATE convert_cli)
target_compile_definitions(safe_output_test PRIVATE TAVRIN_CONVERT="$<TARGET_FILE:tavrin-convert>")
add_dependencies(safe_output_test tavrin-convert)
# Its strace-driven tests run the converter some hundreds of times.
set_tests_properties(safe_output_test.shuffled PROPERTIES TIMEOUT 900)

if(TAVRIN_WITH_QT)
  include(${CMAKE_CURRENT_LIST_DIR}/ui/ui_tests.cmake)
endif()
