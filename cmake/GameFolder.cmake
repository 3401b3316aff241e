# Assembles the playable game folder in ${PV_GAME_DIR}: the programs, and everything the
# game reads, made from the sources in data/. Tools add their own products to it with
# add_dependencies(gamefolder <their target>).
set(PV_GAME_DIR ${CMAKE_BINARY_DIR}/game)
set(PV_WINE_FONTS ${PV_WINE_FONTS_DIR})
# The answer labels' font: the file the game folder ships as "fonts/MS Sans Serif.fon".
set(PV_ANSWER_FONT ${PV_WINE_FONTS}/ssee1257.fon)

add_custom_target(gamefolder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PV_GAME_DIR}/fonts ${PV_GAME_DIR}/user ${PV_GAME_DIR}/svs ${PV_GAME_DIR}/kls ${PV_GAME_DIR}/skins ${PV_GAME_DIR}/avi
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:ProtoVartija> ${PV_GAME_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PV_ANSWER_FONT} "${PV_GAME_DIR}/fonts/MS Sans Serif.fon"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PV_WINE_FONTS}/tahoma.ttf ${PV_GAME_DIR}/fonts/tahoma.ttf
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/data/folder -DDST=${PV_GAME_DIR} -DTEXTCONV=$<TARGET_FILE:textconv> -P ${CMAKE_SOURCE_DIR}/cmake/CopyFolderData.cmake
  DEPENDS ProtoVartija
  COMMENT "Assembling the game folder in ${PV_GAME_DIR}"
  VERBATIM)
if(TARGET Diegiklis)
  add_custom_command(TARGET gamefolder POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Diegiklis> ${PV_GAME_DIR}/)
  add_dependencies(gamefolder Diegiklis)
endif()
