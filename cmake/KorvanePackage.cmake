# The Debian package of the installed programs: `cpack -G DEB` in the build folder (scripts/package-deb)
# writes korvane_VERSION_amd64.deb. Its dependencies are the shared libraries the programs link, as
# dpkg-shlibdeps finds them; the GL and EGL libraries SDL opens at run time for its window's context
# (GLX on X11, EGL on Wayland and offscreen), which dpkg-shlibdeps cannot see; and a General MIDI
# SoundFont that provides /usr/share/sounds/sf2/default-GM.sf2, the player's default.
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvane developers <korvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI player with an animated 3D band, and a MIDI song finder")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Korvane plays a Standard MIDI File through a General MIDI SoundFont synthesizer and shows an
animated 3D band on an OpenGL stage, one instrument per MIDI channel. Lumasift finds songs in a
folder tree by the General MIDI instruments they use and starts Korvane on the one picked.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fluid-soundfont-gm | timgm6mb-soundfont")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
