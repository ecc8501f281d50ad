# The system install (cmake --install): the application keeps its private layout — helper programs and
# resources beside the executable, where it looks for them — in <libexecdir>/vantiqa, and is started
# through a link in <bindir>. The menu entry and the icons go where desktops look for them.
include(GNUInstallDirs)

set(VANTIQA_INSTALL_APPDIR "${CMAKE_INSTALL_LIBEXECDIR}/vantiqa")

install(TARGETS vantiqa VAZIrod gifmill RUNTIME DESTINATION "${VANTIQA_INSTALL_APPDIR}")
# The 2D-to-3D library the conversions load is private to the application: it sits beside the
# executables, which find it through their run path.
install(TARGETS TriDepth LIBRARY DESTINATION "${VANTIQA_INSTALL_APPDIR}" NAMELINK_SKIP)
set_target_properties(vantiqa VAZIrod gifmill PROPERTIES INSTALL_RPATH "\$ORIGIN")
# The build tree's resources hold the generated artwork (skins, icons) besides the copied files.
install(DIRECTORY "${VANTIQA_RESOURCE_DIR}/" DESTINATION "${VANTIQA_INSTALL_APPDIR}/resources")
install(FILES "${CMAKE_SOURCE_DIR}/resources/vantiqa.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${VANTIQA_RESOURCE_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")

# A relative link, so that the installed tree may be moved (or staged with DESTDIR) as a whole. The app
# finds its folder through /proc/self/exe, which names the link's target.
file(RELATIVE_PATH _vantiqa_link_target "/${CMAKE_INSTALL_BINDIR}" "/${VANTIQA_INSTALL_APPDIR}/vantiqa")
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantiqa\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    message(STATUS \"Installing: \${link} -> ${_vantiqa_link_target}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${_vantiqa_link_target}\" \"\${link}\" SYMBOLIC)
")
