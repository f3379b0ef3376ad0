# The downloads `cpack` makes: on Windows a ZIP of both programs and the
# README, and the installer; elsewhere a Debian package with the desktop
# integration, the man page and the completion.
set(CPACK_PACKAGE_NAME tavrin-data-processor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane University, Department of Physics")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "View, analyse and convert Tavrin 3.6 spectrum files")
set(CPACK_PACKAGE_CONTACT "Tavrin data processor maintainers <tavrin@example.org>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A short README for Windows users, with Windows' line ends.
  set(TAVRIN_WINDOWS_README ${PROJECT_BINARY_DIR}/README.txt)
  configure_file(data/windows/README.txt.in ${TAVRIN_WINDOWS_README} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${TAVRIN_WINDOWS_README} DESTINATION .)
  # The installer, made with wixl: tavrin-data-processor-<version>-x64.msi.
  find_program(TAVRIN_WIXL wixl REQUIRED)
  find_program(TAVRIN_MSIBUILD msibuild REQUIRED)  # msitools: the PATH entry wixl cannot write
  # wixl takes its sources by names relative to where it runs.
  set(TAVRIN_MSI_SOURCES_ICO tavrin-data-processor.ico)
  set(TAVRIN_MSI_SOURCES_README README.txt)
  set(TAVRIN_MSI_SOURCES_CONVERTER bin/tavrin-convert.exe)
  set(TAVRIN_MSI_SOURCES_WINDOW bin/tavrin-data-processor.exe)
  configure_file(data/windows/tavrin.wxs.in ${PROJECT_BINARY_DIR}/tavrin.wxs @ONLY)
  set(TAVRIN_MSI ${PROJECT_BINARY_DIR}/tavrin-data-processor-${PROJECT_VERSION}-x64.msi)
  add_custom_command(OUTPUT ${TAVRIN_MSI}
                     COMMAND ${TAVRIN_WIXL} -a x64 -o ${TAVRIN_MSI} tavrin.wxs
                     COMMAND bash ${PROJECT_SOURCE_DIR}/data/windows/msi_add_path.sh ${TAVRIN_MSI} Converter
                     WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                     DEPENDS ${PROJECT_BINARY_DIR}/tavrin.wxs tavrin-convert tavrin-data-processor ${TAVRIN_ICO}
                             ${TAVRIN_WINDOWS_README} ${PROJECT_SOURCE_DIR}/data/windows/msi_add_path.sh
                     COMMENT "Making the Windows installer")
  add_custom_target(msi ALL DEPENDS ${TAVRIN_MSI})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tavrin-data-processor-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Desktop integration: launcher entry and icons in the hicolor theme.
  include(GNUInstallDirs)
  install(FILES data/tavrin-data-processor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/icons/tavrin-data-processor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES data/icons/tavrin-data-processor-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tavrin-data-processor.png)
  endforeach()
  configure_file(data/tavrin-convert.1 ${CMAKE_CURRENT_BINARY_DIR}/tavrin-convert.1 @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tavrin-convert.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where bash-completion looks for a command's completion, loaded on first use.
  install(FILES data/tavrin-convert.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME tavrin-convert)

  # The Debian package's shared-library dependencies are found by dpkg-shlibdeps.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-wqy-microhei")
endif()

include(CPack)
