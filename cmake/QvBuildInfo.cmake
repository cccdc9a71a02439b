# Product identity and build stamp shared by both programs and their resource scripts.
set(QV_PRODUCT_NAME "Quorvane 3D Screensaver")
set(QV_SHORT_NAME "Quorvane")
set(QV_COMPANY_NAME "Kelvatry")
set(QV_VERSION_RC "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

execute_process(COMMAND git -C "${CMAKE_SOURCE_DIR}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE QV_BUILD_HASH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT QV_BUILD_HASH)
  set(QV_BUILD_HASH "unknown")
endif()
string(TIMESTAMP QV_BUILD_DATE "%Y-%m-%d" UTC)

configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildInfo.h.in" "${CMAKE_BINARY_DIR}/generated/Engine/BuildInfo.h" @ONLY)
