# `cmake --install`: the game as Linux software installs (program apart from its read-only data,
# each player's own game folder made by the launcher), Diegiklis, the bank tool and the results
# server. Components: game, setup, tools, server. Every folder is relative to the prefix unless
# set to an absolute path, so an installation can be moved as a whole.
include(GNUInstallDirs)

set(PV_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game's launcher")
set(PV_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/protovartija" CACHE STRING
  "Folder of the game's read-only data (a game folder without the program)")
set(PV_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBEXECDIR}/protovartija" CACHE STRING
  "Folder of the game's program and Diegiklis, started by the launcher")
set(PV_INSTALL_FONTDIR "${CMAKE_INSTALL_DATADIR}/fonts/protovartija" CACHE STRING
  "Folder of the game's two fonts as the system's fonts")
set(PV_INSTALL_SYSTEMDUNITDIR "lib/systemd/system" CACHE STRING "Folder of the server's systemd unit")
option(PV_INSTALL_LINK_FONTS "Install the fonts as links to the fonts-wine files they come from" OFF)
# The server package must not come out empty when the server's libraries are missing.
option(PV_REQUIRE_SERVER "Stop when protovartija-server cannot be built" OFF)
if(PV_REQUIRE_SERVER AND NOT TARGET protovartija-server)
  message(FATAL_ERROR "protovartija-server cannot be built: its libraries are missing (see scripts/setup.sh)")
endif()

# An absolute path as the installed system sees it (no DESTDIR).
function(pv_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
# The launcher finds the data and the program from its own folder: relative paths while all three
# folders are under the prefix.
if(IS_ABSOLUTE "${PV_INSTALL_GAMESDIR}" OR IS_ABSOLUTE "${PV_INSTALL_GAMEDATADIR}" OR IS_ABSOLUTE "${PV_INSTALL_PROGRAMDIR}")
  pv_full_path(pv_launcher_data "${PV_INSTALL_GAMEDATADIR}")
  pv_full_path(pv_launcher_program "${PV_INSTALL_PROGRAMDIR}/ProtoVartija")
else()
  file(RELATIVE_PATH pv_launcher_data "/p/${PV_INSTALL_GAMESDIR}" "/p/${PV_INSTALL_GAMEDATADIR}")
  file(RELATIVE_PATH pv_launcher_program "/p/${PV_INSTALL_GAMESDIR}" "/p/${PV_INSTALL_PROGRAMDIR}/ProtoVartija")
endif()

# The installed game's launcher: the player's own game folder beside the installed one.
add_library(pv_launcher STATIC src/launcher/player_folder.cpp)
target_include_directories(pv_launcher PUBLIC src)
add_executable(protovartija-launcher src/launcher/main.cpp)
target_link_libraries(protovartija-launcher PRIVATE pv_launcher pv_ui)
target_compile_definitions(protovartija-launcher PRIVATE
  PV_LAUNCHER_DATA_DIR="${pv_launcher_data}" PV_LAUNCHER_PROGRAM="${pv_launcher_program}")
set_target_properties(protovartija-launcher PROPERTIES OUTPUT_NAME protovartija
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)

set(PV_LINUX_DIR ${CMAKE_SOURCE_DIR}/installer/linux)
set(PV_APP_ID lt.protovartija.protovartija)

# The starting files as delivered: the assembled game folder may have been played in, and its
# results table and settings are then a player's.
set(PV_STARTING_DIR ${CMAKE_BINARY_DIR}/starting-files)
add_custom_target(startingfiles ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/data/folder -DDST=${PV_STARTING_DIR} -DTEXTCONV=$<TARGET_FILE:textconv>
    -P ${CMAKE_SOURCE_DIR}/cmake/CopyFolderData.cmake
  DEPENDS textconv
  VERBATIM)

# --- the game ---
install(TARGETS protovartija-launcher RUNTIME DESTINATION ${PV_INSTALL_GAMESDIR} COMPONENT game)
install(TARGETS ProtoVartija RUNTIME DESTINATION ${PV_INSTALL_PROGRAMDIR} COMPONENT game)
install(DIRECTORY ${PV_GAME_DIR}/kls ${PV_GAME_DIR}/avi ${PV_GAME_DIR}/skins
  DESTINATION ${PV_INSTALL_GAMEDATADIR} COMPONENT game)
install(FILES ${PV_STARTING_DIR}/user/pl.us DESTINATION ${PV_INSTALL_GAMEDATADIR}/user COMPONENT game)
install(FILES ${PV_STARTING_DIR}/klausimai.txt ${PV_STARTING_DIR}/game.cfg ${PV_GAME_DIR}/protovartija.dll
  DESTINATION ${PV_INSTALL_GAMEDATADIR} COMPONENT game)

# The fonts: the system's (so that no font step is needed), and the game folder's names for them,
# as relative links. Paths are taken at install time, when `cmake --install --prefix` may move them.
if(NOT PV_INSTALL_LINK_FONTS)
  install(FILES ${PV_WINE_FONTS}/tahoma.ttf ${PV_ANSWER_FONT} DESTINATION ${PV_INSTALL_FONTDIR} COMPONENT game)
endif()
get_filename_component(pv_answer_font_name ${PV_ANSWER_FONT} NAME)
install(CODE "
  function(pv_at_install out dir)
    if(IS_ABSOLUTE \"\${dir}\")
      set(\${out} \"\${dir}\" PARENT_SCOPE)
    else()
      set(\${out} \"\${CMAKE_INSTALL_PREFIX}/\${dir}\" PARENT_SCOPE)
    endif()
  endfunction()
  pv_at_install(fonts \"${PV_INSTALL_FONTDIR}\")
  pv_at_install(data \"${PV_INSTALL_GAMEDATADIR}/fonts\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${fonts}\" \"\$ENV{DESTDIR}\${data}\")
  set(link_fonts ${PV_INSTALL_LINK_FONTS})
  if(link_fonts)
    file(RELATIVE_PATH wine \"\${fonts}\" \"${PV_WINE_FONTS}\")
    file(CREATE_LINK \"\${wine}/tahoma.ttf\" \"\$ENV{DESTDIR}\${fonts}/tahoma.ttf\" SYMBOLIC)
    file(CREATE_LINK \"\${wine}/${pv_answer_font_name}\" \"\$ENV{DESTDIR}\${fonts}/${pv_answer_font_name}\" SYMBOLIC)
  endif()
  file(RELATIVE_PATH system \"\${data}\" \"\${fonts}\")
  file(CREATE_LINK \"\${system}/tahoma.ttf\" \"\$ENV{DESTDIR}\${data}/tahoma.ttf\" SYMBOLIC)
  file(CREATE_LINK \"\${system}/${pv_answer_font_name}\" \"\$ENV{DESTDIR}\${data}/MS Sans Serif.fon\" SYMBOLIC)
  " COMPONENT game)

# The desktop's menu entry, its icon at three sizes, the software centre's description, the manual.
install(FILES ${PV_LINUX_DIR}/${PV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${PV_LINUX_DIR}/${PV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${PV_GAME_DIR}/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
  RENAME protovartija.png COMPONENT game)
foreach(size 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/icons/protovartija-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME protovartija.png COMPONENT game)
endforeach()
install(FILES ${PV_LINUX_DIR}/protovartija.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# --- Diegiklis: beside the program; an installed game needs it not (the fonts and the menu entry
# are the system's), a game folder copied out of the installation does ---
install(TARGETS Diegiklis RUNTIME DESTINATION ${PV_INSTALL_PROGRAMDIR} COMPONENT setup)

# --- the bank tool ---
install(TARGETS klausimynas RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# --- the results server, its service and its settings ---
if(TARGET protovartija-server)
  install(TARGETS protovartija-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  # The unit names the program and the settings by their installed paths; the settings go to /etc
  # for the prefix /usr, else under the prefix.
  install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(program \"\${prefix}/${CMAKE_INSTALL_SBINDIR}\")
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_SBINDIR}\")
      set(program \"${CMAKE_INSTALL_SBINDIR}\")
    endif()
    set(etc \"\${prefix}/etc\")
    if(prefix STREQUAL \"/usr\")
      set(etc /etc)
    endif()
    set(units \"${PV_INSTALL_SYSTEMDUNITDIR}\")
    if(NOT IS_ABSOLUTE \"\${units}\")
      set(units \"\${prefix}/\${units}\")
    endif()
    set(PV_SERVER_PROGRAM \"\${program}/protovartija-server\")
    set(PV_SERVER_SETTINGS \"\${etc}/default/protovartija-server\")
    configure_file(\"${PV_LINUX_DIR}/protovartija-server.service.in\" \"\$ENV{DESTDIR}\${units}/protovartija-server.service\" @ONLY)
    configure_file(\"${PV_LINUX_DIR}/protovartija-server.default\" \"\$ENV{DESTDIR}\${etc}/default/protovartija-server\" COPYONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${units}/protovartija-server.service, \$ENV{DESTDIR}\${etc}/default/protovartija-server\")
    " COMPONENT server)
  install(FILES ${PV_LINUX_DIR}/protovartija-server.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
endif()
