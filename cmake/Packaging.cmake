# A Debian package of the whole system: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME telvorin)
set(CPACK_PACKAGE_VENDOR Vorsk)
set(CPACK_PACKAGE_CONTACT "Telvorin developers <telvorin@vorsk.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a PC with an X10 remote control")
# The synopsis is the summary above; CPack indents these lines and turns empty ones into " .".
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A button pressed on an X10 remote becomes, on every PC set up for it, a"
    "configurable action: simulated keys or mouse input, a program start, a"
    "change of one of eight mode switches or a system function, with the"
    "button's name shown large on screen for a second."
    ""
    "The package holds the event server norrik (X10 through mochad or a CM11A,"
    "infrared remotes through lircd, any remote the kernel knows as an input device,"
    "home automation through an MQTT broker), the tray client velmar, the server"
    "configurator dastrel and norrik-watch, which shows what a remote sends.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# Libraries come from the binaries; xdg-open is what opens documents and links; Qt's own
# translations give its buttons and file dialogs the programs' language; Qt's Wayland plugin
# is what velmar's windows need on a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lirc, mosquitto")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/desktop/conffiles)
set(CPACK_GENERATOR DEB)
# Tests and benchmarks are built but never packaged.
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
