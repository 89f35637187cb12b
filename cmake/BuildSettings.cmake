# Build settings of the game: publisher identifiers, configuration addresses, host class path.
# Each is a cache variable so that a publisher build (or a test) can override it with -D.
set(FORTVALE_TEXTURE_KEY "0x2f3c1a55,0x7d1e9b04,0x51a6c3e2,0x0c9f4d87" CACHE STRING "Four 32-bit words: key for encrypted compressed textures")
set(FORTVALE_CONFIG_HOST "config.fortvale.example" CACHE STRING "Host of the remote configuration server (port 8080, path /rest/config)")
set(FORTVALE_CONFIG_URL "" CACHE STRING "Full configuration endpoint; empty means http://<FORTVALE_CONFIG_HOST>:8080/rest/config")
set(FORTVALE_BACKUP_LINK_URL "https://cdn.fortvale.example/fortvale/domain.txt" CACHE STRING "HTTPS address of the backup-link document")
set(FORTVALE_PACKAGE_ID "com.fortvale.tankbattle" CACHE STRING "Android package identifier of the app")
set(FORTVALE_HOST_CLASS "com/fortvale/tankbattle/AppActivity" CACHE STRING "JNI class path of the host activity")
set(FORTVALE_BANNER_ID "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Built-in banner ad unit id")
set(FORTVALE_INTER_ID "ca-app-pub-0000000000000000/0000000002" CACHE STRING "Built-in interstitial ad unit id")
set(FORTVALE_ANALYTIC_ID "UA-00000000-1" CACHE STRING "Built-in analytics tracking id")
set(FORTVALE_PUSH_APP_ID "00000000-0000-0000-0000-000000000000" CACHE STRING "Built-in push app id")
set(FORTVALE_PUSH_SENDER_ID "000000000000" CACHE STRING "Built-in push sender id")
set(FORTVALE_RESOURCES_DIR "${CMAKE_SOURCE_DIR}/Resources" CACHE PATH "The assets in the source tree: tests use them, and the desktop program when they are not installed beside it")

# Where `cmake --install` puts the program and its assets, under the prefix: Debian's folders for
# games. The program finds its assets by the path from one to the other.
include(GNUInstallDirs)
set(FORTVALE_INSTALL_BINDIR "games" CACHE STRING "Folder of the installed program, relative to the prefix")
set(FORTVALE_INSTALL_ASSETDIR "${CMAKE_INSTALL_DATADIR}/games/fortvale" CACHE STRING "Folder of the installed assets, relative to the prefix")
file(RELATIVE_PATH FORTVALE_INSTALLED_RESOURCES "/prefix/${FORTVALE_INSTALL_BINDIR}" "/prefix/${FORTVALE_INSTALL_ASSETDIR}")

if(FORTVALE_CONFIG_URL STREQUAL "")
  set(FORTVALE_EFFECTIVE_CONFIG_URL "http://${FORTVALE_CONFIG_HOST}:8080/rest/config")
else()
  set(FORTVALE_EFFECTIVE_CONFIG_URL "${FORTVALE_CONFIG_URL}")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
