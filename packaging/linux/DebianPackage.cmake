# CPack settings for the two Debian packages (`cpack -G DEB` in the build folder).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-mcp)
set(CPACK_PACKAGE_VENDOR "CorvaneMCP")
# Debian requires a name and an address; whoever publishes the packages sets their own.
set(CORVANE_PACKAGE_MAINTAINER "CorvaneMCP maintainers <maintainers@corvane-mcp.invalid>"
    CACHE STRING "The Debian packages' Maintainer field")
set(CPACK_PACKAGE_CONTACT "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# One package per component; the setup window's only when its module is built.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL server)
if(TARGET corvane-setup)
  list(APPEND CPACK_COMPONENTS_ALL setup)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries each package needs come from its own binaries (dpkg-shlibdeps), so Qt is the
# setup window's dependency only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "setup" depends on "server" (below), written as "corvane-mcp (= <version>)".
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME corvane-mcp)
# The first line is the summary, the rest the long description.
set(CPACK_DEBIAN_SERVER_DESCRIPTION "MCP server that drives one desktop window with keyboard and pointer
corvane-mcp lets AI apps drive one desktop window with the keyboard and the
pointer and look at it, as an MCP server on standard input and output (X11 on
Linux). It also connects the AI apps to it and disconnects them (--install,
--uninstall, --status).")

set(CPACK_DEBIAN_SETUP_PACKAGE_NAME corvane-mcp-setup)
set(CPACK_DEBIAN_SETUP_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_SETUP_DEPENDS server)
set(CPACK_DEBIAN_SETUP_DESCRIPTION "setup window for corvane-mcp
The Qt 6 window that corvane-mcp --setup opens: whether the desktop accepts
synthetic input, and one row per AI app with the button its state calls for.
It appears in the desktop's app menu.")

include(CPack)
