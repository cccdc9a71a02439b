# Test plumbing: every Windows test program runs under Wine through the generated wine-run wrapper,
# inside one Wine environment (prefix, Xvfb display, wineserver) that a ctest fixture brings up and down.
option(QV_BUILD_TESTS "Build the unit, end-to-end and smoke tests" ON)
set(QV_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python with PIL and numpy for the end-to-end tests")

set(QV_DEFAULT_WINE_ENV "${CMAKE_BINARY_DIR}/wine-env")
configure_file("${CMAKE_SOURCE_DIR}/tests/harness/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(QV_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${QV_WINE_RUN}")

if(NOT QV_BUILD_TESTS)
  return()
endif()
enable_testing()

# The shared environment lives as long as the ctest that brought it up: an interrupted or killed ctest
# leaves no Xvfb or Wine server behind (wine-run's guard stops it when ctest ends).
add_test(NAME wine_env.start COMMAND "${QV_WINE_RUN}" --start --owner parent)
set_tests_properties(wine_env.start PROPERTIES FIXTURES_SETUP wine_env)
add_test(NAME wine_env.stop COMMAND "${QV_WINE_RUN}" --stop)
set_tests_properties(wine_env.stop PROPERTIES FIXTURES_CLEANUP wine_env)
# The pristine environment the end-to-end tests' private ones are cloned from, made beside the shared one
# (each takes a wineboot of 15 s or more on a loaded machine); a build tree keeps it between runs.
add_test(NAME wine_env.template COMMAND "${QV_PYTHON}" -c "import qvharness; qvharness.make_template_environment()")
set_tests_properties(wine_env.template PROPERTIES FIXTURES_SETUP wine_template
  ENVIRONMENT "QV_WINE_RUN=${QV_WINE_RUN};QV_BUILD_DIR=${CMAKE_BINARY_DIR};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e")

# qv_add_unit_test(<target> SOURCES <files...> [LIBS <targets...>] [CONTENT <files...>]
#                  [CONTROLFILE <file>] [CONTENT_DEPENDS <targets...>] [RUN_SERIAL] [RESOURCE_LOCK <name>]
#                  [COST <seconds>])
# A googletest program, run by ctest as one test named <target>: all its cases in one process (a Wine
# process costs about a third of a second to start and end, more than most cases take; and a program
# listed case by case had to be run once more at every ctest start just to list them). One case by hand:
# `build/wine-run build/tests/<area>/<target>.exe --gtest_filter=Suite.Case` in the working folder.
# CONTENT files are embedded in the test program as resources, as qv_embed_content does for the
# programs. Tests run with their own working folder in the build tree. RUN_SERIAL is for tests that
# change what every program of the shared Wine prefix reads (the maker key's logging values, say):
# ctest runs them while nothing else runs. RESOURCE_LOCK names something of the shared prefix the
# program's tests use one at a time (a named kernel object of a fixed name, say): ctest never runs two
# tests holding the same name side by side, but runs everything else beside them. COST, the seconds the
# program takes, lets ctest start the long ones first in a tree that has no timings of its own yet.
# A unit test's time-out is a hang's limit, not a speed check: a program takes up to eight times its
# quiet time on a busy machine, and the longest take 40 s on a quiet one.
set(QV_UNIT_TEST_TIMEOUT 900)
function(qv_add_unit_test target)
  cmake_parse_arguments(ARG "RUN_SERIAL" "CONTROLFILE;RESOURCE_LOCK;COST" "SOURCES;LIBS;CONTENT;CONTENT_DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_CONTENT OR ARG_CONTROLFILE)
    set(extra "")
    if(ARG_CONTROLFILE)
      set(extra CONTROLFILE "${ARG_CONTROLFILE}")
    endif()
    qv_embed_content(${target} FILES ${ARG_CONTENT} ${extra} DEPENDS ${ARG_CONTENT_DEPENDS})
  endif()
  target_link_libraries(${target} PRIVATE qv_options ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  set(workdir "${CMAKE_CURRENT_BINARY_DIR}/${target}.work")
  file(MAKE_DIRECTORY "${workdir}")
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${workdir}")
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine_env LABELS unit TIMEOUT ${QV_UNIT_TEST_TIMEOUT})
  if(ARG_RUN_SERIAL)
    set_tests_properties(${target} PROPERTIES RUN_SERIAL ON)
  endif()
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${target} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(ARG_COST)
    set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# qv_add_unit_test_without_locale(<target> <Suite.Case>): one case of a googletest program run with no
# locale in its environment (no LANG, LANGUAGE, LC_ALL or LC_*), as in a CI container, in a working
# folder of its own: the test environment must not depend on the caller's locale.
function(qv_add_unit_test_without_locale target case)
  set(name ${target}.without_locale)
  set(workdir "${CMAKE_CURRENT_BINARY_DIR}/${name}.work")
  file(MAKE_DIRECTORY "${workdir}")
  set(unset "")
  foreach(var LANG LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER
              LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION)
    list(APPEND unset -u ${var})
  endforeach()
  add_test(NAME ${name} COMMAND env ${unset} "${QV_WINE_RUN}" "$<TARGET_FILE:${target}>" "--gtest_filter=${case}"
           WORKING_DIRECTORY "${workdir}")
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_env LABELS unit TIMEOUT ${QV_UNIT_TEST_TIMEOUT})
endfunction()

# qv_add_e2e_test(<name> SCRIPT <file.py> [ARGS <args...>] [DEPENDS <targets...>] [RUN_SERIAL]
#                 [COST <seconds>])
# An end-to-end test: a Python script that drives the Windows programs through tests/e2e/qvharness.py.
# RUN_SERIAL is for scripts that need the shared display to themselves (a full-screen device, say, which
# Wine puts out of action as soon as another program's new window takes the focus). COST is the seconds
# the script takes on a loaded machine (20 when not given, more than any unit-test program): ctest starts
# the costliest first, so that a long script does not begin last and hold up the end of the run.
# End-to-end scripts wait with limits of their own that grow with the machine's load (qvharness); ctest's
# time-out lies above those, for a script that hangs outside them.
set(QV_E2E_TEST_TIMEOUT 2400)
function(qv_add_e2e_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "SCRIPT;COST" "ARGS;DEPENDS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 20)
  endif()
  set(workdir "${CMAKE_CURRENT_BINARY_DIR}/${name}.work")
  add_test(NAME e2e.${name} COMMAND "${QV_PYTHON}" "${ARG_SCRIPT}" ${ARG_ARGS})
  set(paths "")
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND paths "QV_EXE_${dep}=$<TARGET_FILE:${dep}>")
  endforeach()
  set_tests_properties(e2e.${name} PROPERTIES
    FIXTURES_REQUIRED "wine_env;wine_template" LABELS e2e TIMEOUT ${QV_E2E_TEST_TIMEOUT} RUN_SERIAL ${ARG_RUN_SERIAL} COST ${ARG_COST}
    ENVIRONMENT "QV_WINE_RUN=${QV_WINE_RUN};QV_BUILD_DIR=${CMAKE_BINARY_DIR};QV_SOURCE_DIR=${CMAKE_SOURCE_DIR};QV_TEST_WORKDIR=${workdir};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/e2e;${paths}")
endfunction()

# qv_add_benchmark(<target> SOURCES <files...> [LIBS <targets...>]): a Google Benchmark program. It is
# built with the tests but never run by ctest; run it with `wine-run <program>`.
function(qv_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE qv_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main shlwapi)
  # The test device (tests/materials/TestDevice.h) reports a device still held without googletest here.
  target_compile_definitions(${target} PRIVATE QV_TEST_DEVICE_WITHOUT_GTEST)
endfunction()
