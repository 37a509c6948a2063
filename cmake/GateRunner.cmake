# Helpers shared by every CMakeLists of the project.

# Warnings on our own targets only (never on third-party code).
function(gr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(GR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One object library per engine area: engine/<area>/*.cpp -> engine_<area>. Object libraries
# keep every object file in the programs that link them, so components that register
# themselves with the content loader from a static initialiser are never dropped.
# Usage: gr_engine_area(core DEPS engine_math PUBLIC_LIBS glm::glm)
function(gr_engine_area area)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(engine_${area} OBJECT ${srcs})
  else()
    add_library(engine_${area} INTERFACE)
  endif()
  get_target_property(kind engine_${area} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(engine_${area} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(engine_${area} INTERFACE ${A_DEPS} ${A_LIBS})
  else()
    target_include_directories(engine_${area} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(engine_${area} PUBLIC ${A_DEPS} ${A_LIBS})
    gr_warnings(engine_${area})
  endif()
endfunction()

# Links the game and every engine area into a program (objects listed directly, so all are kept).
function(gr_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
