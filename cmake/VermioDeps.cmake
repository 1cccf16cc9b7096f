# Third-party libraries, all from Debian 12 packages (deps/debian-packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf SDL2_image SDL2_mixer)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(Protobuf REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
# MD5 for the web service's request token.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZXing REQUIRED)
# tweeny is header-only and ships no CMake package on Debian.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(vermio_tweeny INTERFACE)
target_include_directories(vermio_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

if(VERMIO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VERMIO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
