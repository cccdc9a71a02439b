# The waterfall pond's generated content: the ten wave-spectrum tables (Spectrum01..05 for the 64 and
# the 32 grid), written by qv_spectrumtool, a host build of the show's own spectrum code.
include(ExternalProject)
set(QV_SPECTRUMTOOL_DIR "${CMAKE_BINARY_DIR}/host-tools/spectrum")
set(QV_SPECTRUMTOOL "${QV_SPECTRUMTOOL_DIR}/bin/qv_spectrumtool")
ExternalProject_Add(qv_host_spectrumtool
  SOURCE_DIR "${QV_TOOLS_DIR}/content/spectrum"
  BINARY_DIR "${QV_SPECTRUMTOOL_DIR}/build"
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release "-DQV_WARNINGS_AS_ERRORS=${QV_WARNINGS_AS_ERRORS}"
             "-DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DQV_HOST_BIN_DIR=${QV_SPECTRUMTOOL_DIR}/bin"
  INSTALL_COMMAND ""
  BUILD_ALWAYS 1
  BUILD_BYPRODUCTS "${QV_SPECTRUMTOOL}")

set(QV_WATER_SPECTRA "")
foreach(size 64 32)
  foreach(number 01 02 03 04 05)
    list(APPEND QV_WATER_SPECTRA "${QV_GENERATED_RESOURCES}/Spectrum${number}${size}.dat")
  endforeach()
endforeach()
add_custom_command(OUTPUT ${QV_WATER_SPECTRA}
  COMMAND "${QV_SPECTRUMTOOL}" "${QV_GENERATED_RESOURCES}"
  DEPENDS "${QV_SPECTRUMTOOL}" qv_host_spectrumtool
  COMMENT "Writing the wave spectra"
  VERBATIM)
list(APPEND QV_SHOW_GENERATED_CONTENT ${QV_WATER_SPECTRA})

# The pond's textures: ripple normals, the sky environment and sun highlight cubes, the foam, and the water
# mesh's own diffuse texture.
set(QV_WATER_TEXTURES "${QV_GENERATED_RESOURCES}/Bump.dds" "${QV_GENERATED_RESOURCES}/Environment.dds"
    "${QV_GENERATED_RESOURCES}/Specular.dds" "${QV_GENERATED_RESOURCES}/Seafoam02.jpg"
    "${QV_GENERATED_RESOURCES}/LagoonWater.jpg")
add_custom_command(OUTPUT ${QV_WATER_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_water_textures.py" "${QV_GENERATED_RESOURCES}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_water_textures.py" "${QV_TOOLS_DIR}/content/make_test_textures.py"
  COMMENT "Drawing the water textures"
  VERBATIM)
list(APPEND QV_SHOW_GENERATED_CONTENT ${QV_WATER_TEXTURES})
