# The island: the scene "Quorvane.SSS" (tools/scene/recipes/Island*.cpp) and its textures, painted by
# tools/content/make_island_ground.py and make_island_sky.py (from the island's layout, which qv_scenetool
# exports) and tools/content/make_island_materials.py. The textures are separate resources the scene names.
set(QV_ISLAND_LAYOUT_DIR "${CMAKE_BINARY_DIR}/generated/island-layout")
set(QV_ISLAND_LAYOUT "${QV_ISLAND_LAYOUT_DIR}/IslandHeight.f32" "${QV_ISLAND_LAYOUT_DIR}/IslandLayout.json")
# The scene tool is rebuilt whenever any recipe changes; the layout files are replaced only when they
# differ, so the ground is painted again only when the island's layout changed.
add_custom_command(OUTPUT ${QV_ISLAND_LAYOUT}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QV_ISLAND_LAYOUT_DIR}/new"
  COMMAND "${QV_SCENETOOL}" export Island "${QV_ISLAND_LAYOUT_DIR}/new"
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${QV_ISLAND_LAYOUT_DIR}/new/IslandHeight.f32"
          "${QV_ISLAND_LAYOUT_DIR}/new/IslandLayout.json" "${QV_ISLAND_LAYOUT_DIR}"
  DEPENDS "${QV_SCENETOOL}" qv_host_scenetool
  COMMENT "Exporting the island's layout"
  VERBATIM)

set(QV_ISLAND_GROUND_TEXTURES IslandGround.dds)
list(TRANSFORM QV_ISLAND_GROUND_TEXTURES PREPEND "${QV_GENERATED_RESOURCES}/")
add_custom_command(OUTPUT ${QV_ISLAND_GROUND_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_island_ground.py" "${QV_ISLAND_LAYOUT_DIR}"
          "${QV_GENERATED_RESOURCES}"
  DEPENDS ${QV_ISLAND_LAYOUT} "${QV_TOOLS_DIR}/content/make_island_ground.py"
          "${QV_TOOLS_DIR}/content/texture_noise.py" "${QV_TOOLS_DIR}/content/dds_writer.py"
  COMMENT "Painting the island's ground"
  VERBATIM)

set(QV_ISLAND_SKY_TEXTURES SkyDome.jpg SunGlow.jpg SkyHaze.jpg SkyHazealpha.jpg)
list(TRANSFORM QV_ISLAND_SKY_TEXTURES PREPEND "${QV_GENERATED_RESOURCES}/")
add_custom_command(OUTPUT ${QV_ISLAND_SKY_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_island_sky.py" "${QV_ISLAND_LAYOUT_DIR}"
          "${QV_GENERATED_RESOURCES}"
  DEPENDS ${QV_ISLAND_LAYOUT} "${QV_TOOLS_DIR}/content/make_island_sky.py"
          "${QV_TOOLS_DIR}/content/texture_noise.py"
  COMMENT "Painting the island's sky"
  VERBATIM)

set(QV_ISLAND_JUNGLE_TEXTURES "${QV_GENERATED_RESOURCES}/JungleTrees.dds")
add_custom_command(OUTPUT ${QV_ISLAND_JUNGLE_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_island_jungle.py" "${QV_GENERATED_RESOURCES}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_island_jungle.py" "${QV_TOOLS_DIR}/content/texture_noise.py"
          "${QV_TOOLS_DIR}/content/dds_writer.py"
  COMMENT "Painting the island's jungle trees"
  VERBATIM)

set(QV_ISLAND_MATERIAL_TEXTURES GroundDetail.jpg SeaFloor.jpg SeaFar.jpg PalmTrunk.jpg PalmLeaf.png
    WoodPlanks.jpg Bungalows02.jpg Bungalows02alpha.jpg Rock.jpg Waterfall.dds Waterfallalpha.jpg
    WaterfallSprayalpha.jpg Foam.dds Foamalpha.jpg Mist.dds Mistalpha.jpg Surf.dds Surfalpha.jpg Paint.jpg
    FarIsland.jpg WaterSurface.jpg WaterSurfacealpha.jpg)
list(TRANSFORM QV_ISLAND_MATERIAL_TEXTURES PREPEND "${QV_GENERATED_RESOURCES}/")
add_custom_command(OUTPUT ${QV_ISLAND_MATERIAL_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_island_materials.py" "${QV_GENERATED_RESOURCES}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_island_materials.py" "${QV_TOOLS_DIR}/content/texture_noise.py"
          "${QV_TOOLS_DIR}/content/dds_writer.py"
  COMMENT "Painting the island's material textures"
  VERBATIM)

set(QV_ISLAND_SCENE "${QV_GENERATED_RESOURCES}/Quorvane.SSS")
qv_generate_scene("${QV_ISLAND_SCENE}" RECIPE Island)

set(QV_ISLAND_CONTENT "${QV_ISLAND_SCENE}" ${QV_ISLAND_GROUND_TEXTURES} ${QV_ISLAND_SKY_TEXTURES}
    ${QV_ISLAND_JUNGLE_TEXTURES} ${QV_ISLAND_MATERIAL_TEXTURES})
list(APPEND QV_SHOW_GENERATED_CONTENT ${QV_ISLAND_CONTENT})
