# What `scripts/package` installs and packs: the executables under /usr/games, the desktop
# entry, the icon the game draws of itself (target package_icon, made before packing), the
# AppStream metadata and the Debian documents. `cpack -G DEB` in the build folder packs it as
# carfactory_<version>_amd64.deb, its dependencies found from the executables' libraries.

include(GNUInstallDirs)
set(carfactory_id ${CARFACTORY_PACKAGE_ID})
set(package_dir ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(package_build ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS carfactory carfactory-window carfactory-save RUNTIME DESTINATION games)
install(FILES ${package_dir}/${carfactory_id}.desktop DESTINATION share/applications)
install(FILES ${package_dir}/${carfactory_id}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${package_build}/${carfactory_id}.png
        DESTINATION share/icons/hicolor/256x256/apps OPTIONAL)
install(FILES ${package_dir}/copyright DESTINATION share/doc/carfactory)
install(FILES ${package_build}/changelog.gz DESTINATION share/doc/carfactory OPTIONAL)
install(FILES ${package_build}/carfactory.6.gz ${package_build}/carfactory-window.6.gz
              ${package_build}/carfactory-save.6.gz DESTINATION share/man/man6 OPTIONAL)

# The icon: the engine test bench's car, drawn by the game offscreen with no controls.
add_custom_command(
  OUTPUT ${package_build}/${carfactory_id}.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_build}/icon-data
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
          $<TARGET_FILE:carfactory> --scene GamePlay --level 5 --ads none --hide-ui
          --window-size 256x256 --frames 120 --data-dir ${package_build}/icon-data
          --screenshot ${package_build}/${carfactory_id}.png
  DEPENDS carfactory carfactory-window
  COMMENT "Drawing the icon"
  VERBATIM)
# The Debian documents, compressed as Debian's policy wants them (no time stamp, best ratio).
add_custom_command(
  OUTPUT ${package_build}/changelog.gz ${package_build}/carfactory.6.gz
         ${package_build}/carfactory-window.6.gz ${package_build}/carfactory-save.6.gz
  COMMAND sh -c "for f in changelog carfactory.6 carfactory-window.6 carfactory-save.6; do gzip -9n < '${package_dir}'/$f > '${package_build}'/$f.gz; done"
  DEPENDS ${package_dir}/changelog ${package_dir}/carfactory.6 ${package_dir}/carfactory-window.6
          ${package_dir}/carfactory-save.6
  VERBATIM)
add_custom_target(package_files
  DEPENDS ${package_build}/${carfactory_id}.png ${package_build}/changelog.gz
          ${package_build}/carfactory.6.gz ${package_build}/carfactory-save.6.gz)

set(CPACK_PACKAGE_NAME carfactory)
set(CPACK_PACKAGE_VENDOR "Car Factory developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build a car station by station in a 3D factory")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${package_dir}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Car Factory developers <maintainers@carfactory.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Software drawing where the machine has no GL driver of its own, and the UI's font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, libegl-mesa0, libglx-mesa0, fonts-dejavu-core")
include(CPack)
