# The sea life: the scenes "Fish.SSS", "Shark.SSS" and "Turtle.SSS" (tools/scene/recipes/SeaLife*.cpp,
# their pictures painted by the recipes) and the plankton's speck "Plankton01.tga". The birds, the sun
# rays and the caustic frames are part of the island scene (tools/scene/recipes/IslandSeaLife.cpp).
set(QV_SEALIFE_SCENES "")
foreach(recipe Fish Shark Turtle)
  set(scene "${QV_GENERATED_RESOURCES}/${recipe}.SSS")
  qv_generate_scene("${scene}" RECIPE ${recipe})
  list(APPEND QV_SEALIFE_SCENES "${scene}")
endforeach()

set(QV_PLANKTON_TEXTURE "${QV_GENERATED_RESOURCES}/Plankton01.tga")
add_custom_command(OUTPUT "${QV_PLANKTON_TEXTURE}"
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_plankton_texture.py" "${QV_PLANKTON_TEXTURE}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_plankton_texture.py"
  COMMENT "Painting the plankton speck"
  VERBATIM)

list(APPEND QV_SHOW_GENERATED_CONTENT ${QV_SEALIFE_SCENES} "${QV_PLANKTON_TEXTURE}")
