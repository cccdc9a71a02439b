# The vegetation's generated content: the grass wind program with projected shadows (derived from
# show/vegetation/Grass.vsh), and the textures of the grass (height map, light map, tuft) and of the corals,
# painted by tools/content/make_vegetation_textures.py. The objects themselves are part of the island's
# scene (tools/scene/recipes/IslandVegetation.cpp).
set(QV_GRASS_SHADOW_SHADER "${QV_GENERATED_RESOURCES}/GrassProjShadows.vsh")
add_custom_command(OUTPUT "${QV_GRASS_SHADOW_SHADER}"
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_grass_shadow_shader.py"
          "${CMAKE_CURRENT_SOURCE_DIR}/show/vegetation/Grass.vsh" "${QV_GRASS_SHADOW_SHADER}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_grass_shadow_shader.py" "${CMAKE_CURRENT_SOURCE_DIR}/show/vegetation/Grass.vsh"
  COMMENT "Writing the grass program with projected shadows")

set(QV_VEGETATION_TEXTURES Grass_Surface01.jpg Grass_Light01.jpg GrassTuft01.png CoralPink.jpg CoralOrange.jpg
    CoralPurple.jpg)
list(TRANSFORM QV_VEGETATION_TEXTURES PREPEND "${QV_GENERATED_RESOURCES}/")
add_custom_command(OUTPUT ${QV_VEGETATION_TEXTURES}
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_vegetation_textures.py" "${QV_GENERATED_RESOURCES}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_vegetation_textures.py" "${QV_TOOLS_DIR}/content/texture_noise.py"
  COMMENT "Painting the grass and coral textures"
  VERBATIM)

list(APPEND QV_SHOW_GENERATED_CONTENT "${QV_GRASS_SHADOW_SHADER}" ${QV_VEGETATION_TEXTURES})
