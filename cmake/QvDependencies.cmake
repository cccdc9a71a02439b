# Imported targets for the cross-built libraries in QV_DEPS_PREFIX and the Windows system libraries.
list(PREPEND CMAKE_PREFIX_PATH "${QV_DEPS_PREFIX}")

# A changed recipe gives a new prefix: a package found in another prefix is looked for again, or the
# build would mix the two prefixes' headers and libraries (and break once the old one is removed).
foreach(package Protobuf Ogg Vorbis CURL nlohmann_json GTest benchmark)
  string(FIND "${${package}_DIR}" "${QV_DEPS_PREFIX}/" at)
  if(${package}_DIR AND NOT at EQUAL 0)
    unset(${package}_DIR CACHE)
  endif()
endforeach()

find_package(Protobuf CONFIG REQUIRED)
find_package(Ogg CONFIG REQUIRED)
find_package(Vorbis CONFIG REQUIRED)
find_package(CURL CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG REQUIRED)

# protoc was not cross-built: the host's protoc (the same 3.21 release) generates the code.
find_program(QV_HOST_PROTOC protoc REQUIRED)
if(NOT TARGET protobuf::protoc)
  add_executable(protobuf::protoc IMPORTED)
  set_target_properties(protobuf::protoc PROPERTIES IMPORTED_LOCATION "${QV_HOST_PROTOC}")
endif()

function(qv_import_static name lib incdir)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${QV_DEPS_PREFIX}/lib/${lib}")
  target_include_directories(${name} SYSTEM INTERFACE "${incdir}")
endfunction()

qv_import_static(qv::luajit libluajit.a "${QV_DEPS_PREFIX}/include/luajit-2.1")
qv_import_static(qv::tinyxml libtinyxml.a "${QV_DEPS_PREFIX}/include")
target_compile_definitions(qv::tinyxml INTERFACE TIXML_USE_STL)
qv_import_static(qv::pugixml libpugixml.a "${QV_DEPS_PREFIX}/include")

# boost: only header-only parts are used; the prefix links exactly boost/ and nlohmann/ of the host.
add_library(qv::boost INTERFACE IMPORTED GLOBAL)
target_include_directories(qv::boost SYSTEM INTERFACE "${QV_DEPS_PREFIX}/include")

# Direct3D 9 and friends from the MinGW-w64 import libraries (Wine provides the DLLs).
add_library(qv::directx INTERFACE IMPORTED GLOBAL)
target_link_libraries(qv::directx INTERFACE d3d9 d3dx9 dsound dinput8 dxguid winmm)
add_library(qv::win32 INTERFACE IMPORTED GLOBAL)
target_link_libraries(qv::win32 INTERFACE user32 gdi32 comctl32 comdlg32 shell32 shlwapi ole32 oleaut32
                      uuid advapi32 version powrprof wininet dwmapi ws2_32 wbemuuid)
