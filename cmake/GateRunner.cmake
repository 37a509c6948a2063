# Helpers shared by every CMakeLists of the project.

# Warnings on our own targets only (never on third-party code).
function(gr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(GR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per engine area: engine/<area>/*.cpp -> engine_<area>.
# Usage: gr_engine_area(core DEPS engine_math PUBLIC_LIBS glm::glm)
function(gr_engine_area area)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(engine_${area} STATIC ${srcs})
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

# Links a library whole, so the component registrations in it are kept by the linker.
function(gr_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
