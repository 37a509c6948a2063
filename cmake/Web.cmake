# The browser build (configured through emcmake). It provides the same targets and variables the
# desktop build gets from find_package, so the engine's and the game's CMake files stay as they
# are: Bullet compiled from Debian's source package (scripts/setup unpacks it), the header-only
# libraries from the system's include folder, GL and GLFW from emscripten itself.

set(GR_WEB_OPT "-Oz" CACHE STRING "Optimisation level of the browser build (-Oz or -O3)")
# emscripten's -Oz (and -Os) also turn off the compiler's inlining of anything not marked inline,
# which cost the maths, the physics and the game's frame most of their speed. Inlining is given
# back everywhere (at -Oz's small threshold), and where a frame spends most of its time is built
# for speed: the game at GR_WEB_SPEED_OPT, the engine's core at -O2. Measured with
# bench/web-frame-ratio.mjs (the wasm simulator's frame against the native one's) and the gzip
# size of the module: all -Oz 7.3x, 0.50 MB; inlining everywhere 2.1x, 0.50 MB; and the game and
# the core at -Os 1.9-2.2x, 0.52 MB; the game at -Os and the core at -O2 1.8x, 0.52 MB (with
# emmalloc, below); the game, the core, physics, maths and animation at -O2 1.8x but 0.56 MB.
# An entry "target=-O2" gives that target its own level; an empty list: all at GR_WEB_OPT.
set(GR_WEB_SPEED_TARGETS "game;engine_core=-O2" CACHE STRING "Targets built for speed (gr_web_hot_code)")
set(GR_WEB_SPEED_OPT "-Os" CACHE STRING "Optimisation level of GR_WEB_SPEED_TARGETS")
# wasm: native wasm exceptions (every current browser and node 20); js: exceptions through
# JavaScript, for older browsers. Measured on the page: wasm exceptions make the module 0.54 ->
# 0.49 MB gzip (1.73 -> 1.55 MB raw), since no call needs a JavaScript trampoline to be caught.
set(GR_WEB_EXCEPTIONS "wasm" CACHE STRING "Exception handling of the browser build (js or wasm)")
set(GR_BULLET_SOURCE_DIR "" CACHE PATH "Unpacked Debian source package of Bullet")

set(CMAKE_C_FLAGS_RELEASE "${GR_WEB_OPT} -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "${GR_WEB_OPT} -DNDEBUG" CACHE STRING "" FORCE)
if(GR_WEB_EXCEPTIONS STREQUAL "wasm")
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
endif()
# emscripten's libc++ has only <experimental/coroutine>, which warns that it is deprecated.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_compile_options(-finline-functions)
# emmalloc: 3 KB gzip smaller than the default allocator, no slower in the frame benchmark.
add_link_options(${GR_WEB_OPT} -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc)

# Bullet: its three unity sources, single precision as the desktop package.
if(NOT GR_BULLET_SOURCE_DIR)
  file(GLOB found LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/build-web/deps/bullet-*)
  list(FILTER found EXCLUDE REGEX "\\.(dsc|xz|gz)$")
  if(found)
    list(GET found 0 first)
    set(GR_BULLET_SOURCE_DIR ${first} CACHE PATH "Unpacked Debian source package of Bullet" FORCE)
  endif()
endif()
if(NOT EXISTS ${GR_BULLET_SOURCE_DIR}/src/btBulletDynamicsAll.cpp)
  message(FATAL_ERROR "Bullet's source package is missing (GR_BULLET_SOURCE_DIR); run scripts/setup --web")
endif()
set(bullet_src ${GR_BULLET_SOURCE_DIR}/src)
add_library(gr_bullet STATIC ${bullet_src}/btLinearMathAll.cpp ${bullet_src}/btBulletCollisionAll.cpp
                             ${bullet_src}/btBulletDynamicsAll.cpp)
target_include_directories(gr_bullet SYSTEM PUBLIC ${bullet_src})
target_compile_options(gr_bullet PRIVATE -w)
set(BULLET_LIBRARIES gr_bullet)
set(BULLET_INCLUDE_DIRS ${bullet_src})

# Header-only libraries: only their own folders are exposed (the system's C headers must not
# shadow emscripten's).
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(dir glm nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing; run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include})
set(STB_INCLUDE_DIR /usr/include/stb)

# WebGL 2 is OpenGL ES 3.0; emscripten's own GLFW and EGL stand in for the system's.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
set_target_properties(PkgConfig::GLES PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
add_library(PkgConfig::EGL INTERFACE IMPORTED)
add_library(glfw INTERFACE IMPORTED)
set_target_properties(glfw PROPERTIES INTERFACE_LINK_OPTIONS "-sUSE_GLFW=3")

# The font cut to Latin-1 (and the few signs the game shows) at build time: the whole face
# carries Cyrillic, Greek and more; the cut one keeps the glyphs for the text the game draws.
set(GR_FONT_SOURCE /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
set(GR_FONT_FILE ${CMAKE_BINARY_DIR}/fonts/GameFont.ttf)
find_program(GR_PYFTSUBSET pyftsubset REQUIRED)
add_custom_command(
  OUTPUT ${GR_FONT_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${GR_PYFTSUBSET} ${GR_FONT_SOURCE} --unicodes=U+0020-007E,U+00A0-00FF,U+2190-2193,U+2022,U+2026
          --layout-features=kern --no-hinting --desubroutinize --output-file=${GR_FONT_FILE}
  DEPENDS ${GR_FONT_SOURCE}
  COMMENT "Cutting the font to the characters the game draws")
add_custom_target(gr_font DEPENDS ${GR_FONT_FILE})
set(GR_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# Builds GR_WEB_SPEED_TARGETS at GR_WEB_SPEED_OPT, or an entry "target=-O2" at its own level
# (called once every target exists).
function(gr_web_hot_code)
  if(NOT GR_WEB_OPT MATCHES "^-O[sz]$")
    return()  # a build for speed throughout
  endif()
  foreach(entry ${GR_WEB_SPEED_TARGETS})
    set(level ${GR_WEB_SPEED_OPT})
    set(target ${entry})
    if(entry MATCHES "^([^=]+)=(-O[0-3sz])$")
      set(target ${CMAKE_MATCH_1})
      set(level ${CMAKE_MATCH_2})
    endif()
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${level})
    endif()
  endforeach()
endfunction()
