# Installs the files that name the final prefix: the desktop entry (its Exec line) and the manual
# page (the fonts folder). Run by `cmake --install` with CMAKE_INSTALL_PREFIX and DESTDIR set.
# The install manifest lists paths without DESTDIR, as cmake does for its own files.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(listed "${CMAKE_INSTALL_PREFIX}")
set(PINWALL_EXEC "${CMAKE_INSTALL_PREFIX}/${PINWALL_BINDIR_NAME}/pinwall")
set(PINWALL_DATADIR "${CMAKE_INSTALL_PREFIX}/${PINWALL_DATADIR_NAME}/pinwall")

# The board fonts. A system install (/usr, as the Debian package) links them to the files of
# fonts-jetbrains-mono, which the package depends on; any other prefix gets its own copies.
set(fonts "${root}/${PINWALL_DATADIR_NAME}/pinwall/fonts")
file(MAKE_DIRECTORY "${fonts}")
foreach(pair "JetBrainsMono.ttf=JetBrainsMono-Regular.ttf" "JetBrainsMono-Bold.ttf=JetBrainsMono-Bold.ttf")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 system_name)
  set(target "${fonts}/${name}")
  message(STATUS "Installing: ${target}")
  file(REMOVE "${target}")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND "${PINWALL_SYSTEM_FONTS}" MATCHES "^/usr/share/fonts/")
    string(REGEX REPLACE "^/usr/share/" "../../" relative "${PINWALL_SYSTEM_FONTS}/${system_name}")
    file(CREATE_LINK "${relative}" "${target}" SYMBOLIC)
  else()
    file(COPY_FILE "${PINWALL_BUILD_FONTS}/${name}" "${target}")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${listed}/${PINWALL_DATADIR_NAME}/pinwall/fonts/${name}")
endforeach()

set(entry "${root}/${PINWALL_DATADIR_NAME}/applications/pinwall.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${PINWALL_SOURCE_RESOURCES}/pinwall.desktop.in" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${listed}/${PINWALL_DATADIR_NAME}/applications/pinwall.desktop")

set(man "${root}/${PINWALL_DATADIR_NAME}/man/man1/pinwall.1")
message(STATUS "Installing: ${man}.gz")
configure_file("${PINWALL_SOURCE_RESOURCES}/pinwall.1" "${man}" @ONLY)
execute_process(COMMAND gzip -9nf "${man}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not compress ${man}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${listed}/${PINWALL_DATADIR_NAME}/man/man1/pinwall.1.gz")

# Installed straight onto this machine (no DESTDIR, as `make install` does): refresh the desktop's
# MIME, menu and icon caches under the prefix so that .wall files open in Pinwall at once. A
# package build (DESTDIR set) leaves that to the triggers of the installing machine.
if("$ENV{DESTDIR}" STREQUAL "")
  set(share "${CMAKE_INSTALL_PREFIX}/${PINWALL_DATADIR_NAME}")
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  if(update_mime)
    execute_process(COMMAND "${update_mime}" "${share}/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" -q "${share}/applications" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
    execute_process(COMMAND "${update_icons}" -q -t "${share}/icons/hicolor" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
