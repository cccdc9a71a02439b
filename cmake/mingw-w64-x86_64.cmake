# CMake toolchain file: Debian 12 MinGW-w64 cross compiler -> Windows x86_64.
#
# The posix thread model is chosen on purpose: with GCC 12 the win32 model has no std::thread or
# std::mutex, and protobuf does not even compile with it. The system alternatives are left alone; the
# -posix compilers are named explicitly.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QV_TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QV_TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${QV_TOOLCHAIN_PREFIX}-windres)
set(CMAKE_AR     /usr/bin/${QV_TOOLCHAIN_PREFIX}-ar     CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${QV_TOOLCHAIN_PREFIX}-ranlib CACHE FILEPATH "")

# The prefix with the cross-built static libraries: -DQV_DEPS_PREFIX=..., else $ENV{QV_DEPS_PREFIX}.
if(NOT QV_DEPS_PREFIX AND DEFINED ENV{QV_DEPS_PREFIX})
  set(QV_DEPS_PREFIX "$ENV{QV_DEPS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QV_DEPS_PREFIX QV_NO_EMULATOR)

# Headers, libraries and packages come only from the prefix and the MinGW sysroot; programs (protoc,
# python, wine) come from the host.
set(CMAKE_FIND_ROOT_PATH ${QV_DEPS_PREFIX} /usr/${QV_TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs (ctest, gtest_discover_tests) run through the project's Wine wrapper, which brings up
# the private Wine prefix and X display on first use. The dependency build turns this off: its feature
# checks must not need Wine.
if(NOT QV_NO_EMULATOR)
  get_filename_component(QV_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../tests/harness/wine-run" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QV_WINE_RUN}" CACHE FILEPATH "")
endif()
