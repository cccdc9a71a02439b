# Content of the show program shell: the overlay wallpaper's key-colour bitmap ("Background.bmp"),
# written by make_key_bitmap.py.
set(QV_KEY_BITMAP "${QV_GENERATED_RESOURCES}/Background.bmp")
add_custom_command(OUTPUT "${QV_KEY_BITMAP}"
  COMMAND "${QV_PYTHON}" "${QV_TOOLS_DIR}/content/make_key_bitmap.py" "${QV_KEY_BITMAP}"
  DEPENDS "${QV_TOOLS_DIR}/content/make_key_bitmap.py"
  COMMENT "Writing the overlay wallpaper's key-colour bitmap")
list(APPEND QV_SHOW_GENERATED_CONTENT "${QV_KEY_BITMAP}")
