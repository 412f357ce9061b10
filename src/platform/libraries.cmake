# The outside libraries the engine wraps. Only the subsystem files of
# src/platform include their headers; they stay PRIVATE so game code cannot.
pkg_check_modules(TBM_SYS REQUIRED IMPORTED_TARGET
  sdl2 SDL2_ttf SDL2_mixer librsvg-2.0 box2d sqlite3 libsodium fontconfig
  stb  # stb_vorbis reads the length of OGG clips without an audio device
  x11  # the window notices being destroyed from outside
  libenet)  # the room service's reliable UDP (src/platform/rooms)
find_package(glm REQUIRED)

target_link_libraries(tbm_platform
  PUBLIC glm::glm Threads::Threads nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::TBM_SYS)
target_include_directories(tbm_platform SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(tbm_platform
  PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL
  PRIVATE TBM_VERSION="${PROJECT_VERSION}"
          TBM_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets"
          TBM_INSTALLED_ASSETS="${CMAKE_INSTALL_PREFIX}/share/tabbymunch/assets")

# Dear ImGui for the testers' debug overlay. Debian ships the SDL2 platform backend
# in the library and the SDL-renderer backend only as a source file among its docs.
pkg_check_modules(TBM_IMGUI REQUIRED IMPORTED_TARGET imgui)
set(TBM_IMGUI_SDLRENDERER /usr/share/doc/libimgui-dev/examples/backends/imgui_impl_sdlrenderer.cpp)
if(NOT EXISTS ${TBM_IMGUI_SDLRENDERER})
  message(FATAL_ERROR "libimgui-dev's ${TBM_IMGUI_SDLRENDERER} is missing: run scripts/setup")
endif()
target_sources(tbm_platform PRIVATE ${TBM_IMGUI_SDLRENDERER})
set_source_files_properties(${TBM_IMGUI_SDLRENDERER} PROPERTIES COMPILE_OPTIONS "-w")
# Private: game code fills its debug windows through engine::DebugWindow, and only
# render/DebugOverlay.cpp makes ImGui calls.
target_link_libraries(tbm_platform PRIVATE PkgConfig::TBM_IMGUI)
target_include_directories(tbm_platform SYSTEM PRIVATE /usr/include/imgui/backends)

# libcurl for the backend client; only src/platform/backend/ includes it.
pkg_check_modules(TBM_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(tbm_platform PRIVATE PkgConfig::TBM_CURL)
