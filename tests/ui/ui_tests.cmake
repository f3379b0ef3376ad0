# The window's tests: the real widgets on Qt's offscreen platform, the real
# program on X and Wayland displays, its soak and its package.
tavrin_test(png_output_test cli/png_output_test.cpp)
# Qt only decodes the pictures here; the converter itself must not need it.
target_link_libraries(png_output_test PRIVATE convert_cli Qt6::Gui)

# A test program of the real widgets.
function(tavrin_ui_program name)
  add_executable(${name} ${ARGN} ui/qt_test_main.cpp)
  target_link_libraries(${name} PRIVATE test_support app_object ui Qt6::Test GTest::gtest tavrin_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui)
endfunction()

# Shuffled runs of a widget test program on Qt's offscreen platform, one at
# each display density of RATIOS (QT_SCALE_FACTOR), named PREFIX<ratio>.
# CHECKED: the program checks that it got that density (TAVRIN_EXPECTED_RATIO).
function(tavrin_density_runs program prefix)
  cmake_parse_arguments(arg "CHECKED" "" "RATIOS;PROPERTIES" ${ARGN})
  foreach(ratio ${arg_RATIOS})
    set(environment "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${ratio}")
    if(arg_CHECKED)
      list(APPEND environment "TAVRIN_EXPECTED_RATIO=${ratio}")
    endif()
    add_test(NAME ${prefix}${ratio} COMMAND ${program} --gtest_shuffle --gtest_repeat=2)
    set_tests_properties(${prefix}${ratio} PROPERTIES TIMEOUT 120 ${arg_PROPERTIES} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# Tests of the real widgets, on Qt's offscreen platform.
function(tavrin_ui_test name)
  tavrin_ui_program(${name} ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       RESOURCE_LOCK dev_full)
  tavrin_shuffled_run(${name} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RESOURCE_LOCK dev_full)
endfunction()

tavrin_ui_test(main_dialog_test ui/main_dialog_test.cpp)

# The real program on a real X server.
add_test(NAME xvfb_smoke
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/xvfb_smoke.sh $<TARGET_FILE:tavrin-data-processor>
                 $<TARGET_FILE:window-shot> $<TARGET_FILE:screen_graph_check>)
# libxkbcommon-x11 calls strndup on a buffer without a terminator, which the
# sanitizer's strndup check reports; the other checks stay on.
set_tests_properties(xvfb_smoke PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_strndup=0")
tavrin_ui_test(wiring_test ui/wiring_test.cpp)

# The window on a Wayland compositor (weston inside Xvfb): the widget test, then
# the real program driven by keys.
tavrin_ui_program(wayland_test ui/wayland_test.cpp)
add_test(NAME wayland COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/wayland.sh $<TARGET_FILE:wayland_test>
                              $<TARGET_FILE:tavrin-data-processor> $<TARGET_FILE:tavrin-convert>
                              ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat)
set_tests_properties(wayland PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0:intercept_strndup=0")

# The window at display density 1 and above: each run checks that it got
# the density it asked for.
tavrin_ui_program(high_density_test ui/high_density_test.cpp)
tavrin_density_runs(high_density_test high_density_ CHECKED RATIOS 1 1.25 1.5 2)
# The pointer on the graph at the same densities: device columns at 1.25 and 1.5 fall between logical pixels.
tavrin_ui_program(graph_pointer_test ui/graph_pointer_test.cpp)
tavrin_density_runs(graph_pointer_test graph_pointer_ CHECKED RATIOS 1 1.25 1.5 2)
tavrin_ui_test(file_dialog_test ui/file_dialog_test.cpp)
tavrin_ui_test(graph_menu_test ui/graph_menu_test.cpp)
tavrin_ui_test(peak_list_window_test ui/peak_list_test.cpp)
# The commands' keys, the menu keys, Shift with a drag and the pointer tip;
# at density 2 too, and on an X display with the X11 keyboard scheme.
tavrin_ui_test(graph_keys_test ui/graph_keys_test.cpp)
tavrin_density_runs(graph_keys_test graph_keys_density_ RATIOS 2 PROPERTIES RESOURCE_LOCK dev_full)
add_test(NAME xvfb_graph_keys COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/xvfb_keys.sh $<TARGET_FILE:graph_keys_test>)
set_tests_properties(xvfb_graph_keys PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0:intercept_strndup=0")
# Copied and saved at a high density too: the picture's device pixels, not the logical size.
tavrin_density_runs(graph_menu_test graph_menu_density_ RATIOS 2 PROPERTIES RESOURCE_LOCK dev_full)
tavrin_ui_test(calibration_box_test ui/calibration_box_test.cpp)
tavrin_density_runs(calibration_box_test calibration_box_density_ RATIOS 2 PROPERTIES RESOURCE_LOCK dev_full)
tavrin_ui_test(reference_lines_window_ui_test ui/reference_lines_window_test.cpp)
target_link_libraries(reference_lines_window_ui_test PRIVATE convert_cli)
# At twice the density the lines and their names are drawn in the frame's device pixels.
tavrin_density_runs(reference_lines_window_ui_test reference_lines_density_ RATIOS 2 PROPERTIES RESOURCE_LOCK dev_full)
tavrin_ui_test(safe_text_edit_test ui/safe_text_edit_test.cpp)
tavrin_ui_test(report_view_test ui/report_view_test.cpp)
# A changed cell's band starts between device pixels at fractional densities.
tavrin_density_runs(report_view_test report_view_density_ RATIOS 1.25 1.5 2 PROPERTIES RESOURCE_LOCK dev_full)

add_executable(screen_graph_check ui/screen_graph_check.cpp)
target_link_libraries(screen_graph_check PRIVATE app_object tavrin_warnings)
add_test(NAME xvfb_open_end_to_end
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/xvfb_open.sh $<TARGET_FILE:tavrin-data-processor>
                 $<TARGET_FILE:screen_graph_check> $<TARGET_FILE:tavrin-convert>
                 ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat)
set_tests_properties(xvfb_open_end_to_end PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_strndup=0")
# Pasting into the multi-line boxes while nothing owns the X selection.
add_test(NAME xvfb_paste_without_owner
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/xvfb_paste.sh $<TARGET_FILE:tavrin-data-processor>
                 $<TARGET_FILE:screen_graph_check>)
set_tests_properties(xvfb_paste_without_owner PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_strndup=0")
# Random keys and clicks on the real program for half a minute, as an
# unprivileged user; scripts/monkey runs it longer. Its seed is printed.
add_test(NAME xvfb_monkey
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/xvfb_monkey.sh $<TARGET_FILE:tavrin-data-processor>
                 $<TARGET_FILE:screen_graph_check> 30)
set_tests_properties(xvfb_monkey PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE SKIP_RETURN_CODE 77 ENVIRONMENT
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_strndup=0")
add_test(NAME bash_completion
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/completion_test.sh $<TARGET_FILE:tavrin-convert>
                 ${PROJECT_SOURCE_DIR}/data/tavrin-convert.bash)

# A short soak in every build (the sanitizer build adds LeakSanitizer at
# exit); scripts/soak runs the full 10,000 opens and 100,000 steps.
add_executable(soak ui/soak.cpp)
target_link_libraries(soak PRIVATE app_object tavrin_warnings)
add_test(NAME soak_short COMMAND soak 500 5000 ${PROJECT_SOURCE_DIR}/examples/two-peaks.dat
                                 ${PROJECT_SOURCE_DIR}/examples/single-peak.dat)
set_tests_properties(soak_short PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The Debian package (not from the sanitizer build, whose programs need its runtime).
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  add_test(NAME deb_package COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh ${PROJECT_BINARY_DIR}
                                    ${PROJECT_SOURCE_DIR}/examples/single-peak.dat ${PROJECT_VERSION})
  set_tests_properties(deb_package PROPERTIES TIMEOUT 300)
endif()
# Zoom on the real window at density 1 and 2: the wheel, the pan and the menu's keys at device columns.
tavrin_ui_program(zoom_view_test ui/zoom_view_test.cpp)
tavrin_density_runs(zoom_view_test zoom_view_ CHECKED RATIOS 1 2)
