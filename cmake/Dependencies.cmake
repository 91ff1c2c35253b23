# Third-party libraries, all from Debian packages listed in scripts/install-deps.
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)

# Bullet (collision module only), through pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_library(bl_bullet INTERFACE)
target_link_libraries(bl_bullet INTERFACE PkgConfig::BULLET)

# Recast/Detour ship neither a CMake config nor a pkg-config file on Debian.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(bl_recast INTERFACE)
target_include_directories(bl_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(bl_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

# stb (PNG writing, TrueType), header-only.
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_library(bl_stb INTERFACE)
target_include_directories(bl_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Window, events, audio; OpenGL through libepoxy; EGL for offscreen rendering.
find_package(SDL2 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
add_library(bl_gl INTERFACE)
target_link_libraries(bl_gl INTERFACE PkgConfig::EPOXY PkgConfig::EGL)
