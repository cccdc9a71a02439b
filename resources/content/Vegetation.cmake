# The vegetation's generated content: the grass wind program with projected shadows (derived from
# show/vegetation/Grass.vsh).
set(QV_GRASS_SHADOW_SHADER "${QV_GENERATED_RESOURCES}/GrassProjShadows.vsh")
add_custom_command(OUTPUT "${QV_GRASS_SHADOW_SHADER}"
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_grass_shadow_shader.py"
          "${CMAKE_CURRENT_SOURCE_DIR}/show/vegetation/Grass.vsh" "${QV_GRASS_SHADOW_SHADER}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_grass_shadow_shader.py" "${CMAKE_CURRENT_SOURCE_DIR}/show/vegetation/Grass.vsh"
  COMMENT "Writing the grass program with projected shadows")
list(APPEND QV_SHOW_GENERATED_CONTENT "${QV_GRASS_SHADOW_SHADER}")
