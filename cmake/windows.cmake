# The Windows build: a static velto.exe from mingw-w64, its tests under wine (one wine process
# per test binary: wine costs about a second per process), and the zip for Windows users.
# On POSIX only velto_add_gtest is used.

set(VELTO_PLATFORM_LIBRARIES)
if(WIN32)
  # The wide-character API throughout; no DLL beside velto.exe, the C++ runtime included.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # CommandLineToArgvW, for the command line in UTF-8; ntdll's table of capitals, for names
  # ignoring case as the system compares them.
  set(VELTO_PLATFORM_LIBRARIES shell32 ntdll)
endif()

# A GoogleTest binary as tests: one ctest case per test on POSIX, one wine process for the
# whole binary on Windows.
function(velto_add_gtest target)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES TIMEOUT 300
      FIXTURES_REQUIRED "wine_prefix;second_drive" ENVIRONMENT VELTO_SECOND_DRIVE=M:)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# GoogleTest built for the target from the sources Debian's googletest package ships; the
# tests are built when they are there. Added before the project's warning options: these are
# not the project's sources.
macro(velto_add_target_googletest)
  set(VELTO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(EXISTS ${VELTO_GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VELTO_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    set(VELTO_TESTS ON)
  else()
    message(STATUS "No GoogleTest sources in ${VELTO_GOOGLETEST_SOURCE}: no tests")
  endif()
endmacro()

# The tests only a Windows build has: the Windows build against the POSIX one on the same
# boards, its screen and keys in a console under wine, and the console's own tests there.
function(velto_add_windows_tests)
  # The prefix is made once, before any test runs in it: wine processes started together on
  # a missing prefix would each try to make it.
  add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)
  # A second drive, M:, for the tests of the current directory per drive: a directory of the
  # build linked into the prefix's dosdevices, as subst maps one on Windows.
  set(second_drive ${CMAKE_BINARY_DIR}/second-drive)
  add_test(NAME wine_second_drive COMMAND sh -c
    "rm -rf '${second_drive}' && mkdir -p '${second_drive}' && ln -sfn '${second_drive}' '${CMAKE_BINARY_DIR}/wineprefix/dosdevices/m:'")
  set_tests_properties(wine_second_drive PROPERTIES FIXTURES_SETUP second_drive
    FIXTURES_REQUIRED wine_prefix)

  # The POSIX build's velto, which the Windows build is compared with (-DVELTO_POSIX_BINARY=
  # names another).
  if(NOT VELTO_POSIX_BINARY)
    set(VELTO_POSIX_BINARY ${CMAKE_SOURCE_DIR}/build/release/velto)
  endif()
  add_test(NAME windows.same_report_bytes
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/differential.sh ${VELTO_POSIX_BINARY}
            $<TARGET_FILE:velto> ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME windows.same_screen
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/screen.sh ${VELTO_POSIX_BINARY}
            $<TARGET_FILE:velto> ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME windows.same_keys
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/keys.sh ${VELTO_POSIX_BINARY}
            $<TARGET_FILE:velto> ${CMAKE_CROSSCOMPILING_EMULATOR})
  # Names as Windows finds them (its case rule, look-alikes, columns), shown as text.
  add_test(NAME windows.names
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/names.sh $<TARGET_FILE:velto>
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  # Network paths, /?, standard error's line ends and the messages, as a Windows sysop meets
  # them.
  add_test(NAME windows.as_a_windows_sysop
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/sysop.sh $<TARGET_FILE:velto>
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(windows.as_a_windows_sysop
    PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine_prefix)
  # A board run on three drives and a file server, as a Windows sysop writes the board file.
  add_test(NAME windows.board_of_three_drives
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/board.sh $<TARGET_FILE:velto>
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(windows.board_of_three_drives
    PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine_prefix)
  # The nightly task's action as the documents give it, in a console and without one.
  add_test(NAME windows.scheduled_task
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/scheduled.sh $<TARGET_FILE:velto>
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  # A board run's screen in a console: the banner, the board's rows and the progress row.
  add_test(NAME windows.same_board_screen
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/board_screen.sh ${VELTO_POSIX_BINARY}
            $<TARGET_FILE:velto> ${CMAKE_CROSSCOMPILING_EMULATOR})
  # The console's own tests, in a console.
  add_test(NAME windows.console
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/console.sh $<TARGET_FILE:velto_tests>
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(console_tests windows.same_screen windows.same_keys windows.console windows.names
      windows.scheduled_task windows.same_board_screen)
  set_tests_properties(windows.same_report_bytes ${console_tests}
    PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine_prefix)
  # One wine console at a time: consoles started together under wine now and then stay blank.
  set_tests_properties(${console_tests} PROPERTIES RESOURCE_LOCK wine_console)
endfunction()

# velto-<version>-win64.zip: velto.exe, README.txt with CR LF line ends, the manual as HTML;
# both documents in the Windows build's words.
macro(velto_windows_package)
  install(TARGETS velto RUNTIME DESTINATION .)
  # README.txt: the Windows users' README with the line ends Notepad shows.
  set(VELTO_README_SOURCE ${CMAKE_SOURCE_DIR}/docs/README-windows.txt)
  file(READ ${VELTO_README_SOURCE} VELTO_README)
  string(REPLACE "\n" "\r\n" VELTO_README "${VELTO_README}")
  file(WRITE ${CMAKE_BINARY_DIR}/README.txt "${VELTO_README}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELTO_README_SOURCE})
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  # The manual page as HTML, its Windows blocks chosen (the page's register "windows" set).
  find_program(VELTO_MANDOC mandoc REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/velto.html
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/windows-manual.sh ${CMAKE_SOURCE_DIR}/docs/velto.1
            ${VELTO_MANDOC} -Thtml > ${CMAKE_BINARY_DIR}/velto.html
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/velto.1 ${CMAKE_SOURCE_DIR}/cmake/windows-manual.sh
    VERBATIM)
  add_custom_target(velto_manual_html ALL DEPENDS ${CMAKE_BINARY_DIR}/velto.html)
  install(FILES ${CMAKE_BINARY_DIR}/velto.html DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME velto-${PROJECT_VERSION}-win64)
endmacro()
