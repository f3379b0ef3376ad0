# The tests that only Windows has, all under Wine: included from
# tests/CMakeLists.txt, so paths are those of the tests folder.
# What only Windows has: a second program holding a file without sharing,
# and the converter's own process (UTF-16 arguments, binary output).
add_executable(tavrin-hold-file windows/hold_file.cpp)
target_link_libraries(tavrin-hold-file PRIVATE windows_api tavrin_warnings)
target_link_options(tavrin-hold-file PRIVATE -municode)
add_dependencies(test_support tavrin-hold-file)
tavrin_test(convert_exe_test windows/convert_exe_test.cpp)
# A small file system for the full-disk test: mounted on the host (as the
# superuser; elsewhere that test skips), seen by Wine through drive Z:.
set(full_folder ${CMAKE_CURRENT_BINARY_DIR}/full-folder)
string(REPLACE "/" "\\" full_folder_wine "Z:${full_folder}")
add_test(NAME full_folder_mount
         COMMAND sh -c "mkdir -p '${full_folder}' && { mountpoint -q '${full_folder}' || mount -t tmpfs -o size=64k tavrin-test '${full_folder}' || true; }")
add_test(NAME full_folder_unmount COMMAND sh -c "! mountpoint -q '${full_folder}' || umount -l '${full_folder}'")
set_tests_properties(full_folder_mount PROPERTIES FIXTURES_SETUP full_folder)
set_tests_properties(full_folder_unmount PROPERTIES FIXTURES_CLEANUP full_folder)
set_tests_properties(file_test.shuffled PROPERTIES FIXTURES_REQUIRED full_folder
                                                   ENVIRONMENT "TAVRIN_FULL_FOLDER=${full_folder_wine}")
add_dependencies(convert_exe_test tavrin-convert)
target_link_libraries(convert_exe_test PRIVATE version)  # GetFileVersionInfoW
# The download, as a user unpacks it.
add_test(NAME windows_zip COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.sh ${PROJECT_BINARY_DIR}
                                  ${PROJECT_SOURCE_DIR}/examples/single-peak.dat ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_zip PROPERTIES TIMEOUT 300)
# Ctrl+C in the middle of a batch leaves no unfinished file.
add_test(NAME windows_interrupt COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/interrupt_test.sh
                                        $<TARGET_FILE:tavrin-convert> ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat
                                        ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_interrupt PROPERTIES TIMEOUT 300)
# The window's tests, on virtual displays. They use Wine prefixes of their
# own (Wine ties a prefix to one display at a time); those that share one
# take turns.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine_run)
set(display_prefix ${PROJECT_BINARY_DIR}/wine-display)
set(with_display bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/with_display.sh ${display_prefix})
# The window driven from a second program.
add_executable(window_test windows/window_test.cpp)
target_link_libraries(window_test PRIVATE test_support win32_view GTest::gtest_main tavrin_warnings)
add_dependencies(window_test tavrin-data-processor tavrin-convert)
add_test(NAME window_test.shuffled
         COMMAND ${with_display} ${wine_run} ${display_prefix} $<TARGET_FILE:window_test>
                 --gtest_shuffle --gtest_repeat=2 --gtest_brief=1)
# The window by the keyboard alone: a path typed into its file dialog.
add_test(NAME window_typed_open
         COMMAND ${with_display} bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_typed_open.sh
                 $<TARGET_FILE:tavrin-data-processor> $<TARGET_FILE:tavrin-convert>
                 ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat ${wine_run} ${display_prefix})
# Random keys, clicks and names for the window, for a bounded time.
add_test(NAME window_monkey
         COMMAND ${with_display} bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_monkey.sh
                 $<TARGET_FILE:tavrin-data-processor> ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat ${wine_run}
                 ${display_prefix} 20)
set_tests_properties(window_test.shuffled window_typed_open window_monkey PROPERTIES TIMEOUT 300
                     RESOURCE_LOCK wine_display)
# The window's tests at 1.5 and 2 times the density (144 and 192 dpi).
foreach(dpi 144 192)
  add_test(NAME window_test_dpi_${dpi}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/window_dpi.sh ${dpi} ${wine_run}
                   ${PROJECT_BINARY_DIR}/wine-${dpi} $<TARGET_FILE:window_test> --gtest_brief=1)
  set_tests_properties(window_test_dpi_${dpi} PROPERTIES TIMEOUT 300)
endforeach()
# The installer, installed and removed under Wine.
add_test(NAME windows_msi
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/msi_test.sh
                 ${PROJECT_BINARY_DIR}/tavrin-data-processor-${PROJECT_VERSION}-x64.msi
                 ${PROJECT_SOURCE_DIR}/examples/single-peak.dat ${PROJECT_VERSION} ${wine_run}
                 ${PROJECT_BINARY_DIR}/wine-msi)
set_tests_properties(windows_msi PROPERTIES TIMEOUT 300)
# On a console: names outside its code page, and the progress line.
add_test(NAME windows_console
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/console_test.sh $<TARGET_FILE:tavrin-convert>
                 ${PROJECT_SOURCE_DIR}/examples/single-peak.dat ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_console PROPERTIES TIMEOUT 300)
