# Install step: writes the desktop entry with the executable's installed path straight to its place (installs
# into two prefixes at once must not share a file in the build tree).
set(exe "${CMAKE_INSTALL_PREFIX}/${BM_BIN_DIR}/brindlemoor")
set(desktop "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BM_DATA_DIR}/applications/brindlemoor.desktop")
message(STATUS "Installing: ${desktop}")
configure_file(${BM_DESKTOP_IN} ${desktop} @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${desktop})
